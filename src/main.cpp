#include "dialogue/dialogue.hpp"

int main() { return quarvel::dialogue::main_loop(); }
