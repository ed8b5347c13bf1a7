// The dialogue: the program's flow. Without arguments the main loop clears the screen, writes the
// banner, and then asks for one number after another (number entry on the line editor), converts
// each and writes its result block, until the number entered is zero. Given arguments, the program
// reads them instead (options, numbers and files of numbers converted onto standard output) and
// leaves the terminal alone.
#pragma once

namespace quarvel::dialogue {

// The program's entry. With no numbers to convert it runs the dialogue on the terminal, which
// ends the process through the console's stops (exit status 0); otherwise it carries out the
// command line and returns its exit status. `argv` is main's, the program's name and then its
// arguments; they are read in place (getopt_long is not let move them).
int run(int argc, char* const argv[]);

}  // namespace quarvel::dialogue
