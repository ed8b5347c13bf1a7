// The dialogue: the program's flow. The main loop clears the screen, writes the banner, and then
// asks for one number after another (number entry on the line editor), converts each and writes
// its result block, until the number entered is zero. Given arguments, the program reads them
// instead (options, or numbers converted onto standard output) and leaves the terminal alone.
#pragma once

namespace quarvel::dialogue {

// The program's entry point; every way it ends goes through the console's stops (exit status 0).
int main_loop();

// The program's entry point for its command line: the main loop when there are no arguments,
// otherwise the options or the numbers; returns the exit status.
int run_program(int argc, const char* const argv[]);

}  // namespace quarvel::dialogue
