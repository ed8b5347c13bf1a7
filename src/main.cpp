#include "dialogue/dialogue.hpp"

int main(int argc, char* argv[]) { return quarvel::dialogue::run_program(argc, argv); }
