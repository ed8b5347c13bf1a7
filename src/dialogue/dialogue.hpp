// The dialogue: the program's flow. The main loop clears the screen, writes the banner, and then
// asks for one number after another (number entry on the line editor), converts each and writes
// its result block, until the number entered is zero.
#pragma once

namespace quarvel::dialogue {

// The program's entry point; every way it ends goes through the console's stops (exit status 0).
int main_loop();

}  // namespace quarvel::dialogue
