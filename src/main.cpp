/*
 * Readies the standard descriptors before the dialogue starts using them.
 */
#include "console/console.hpp"
#include "dialogue/dialogue.hpp"

int main(int argc, char* argv[]) {
  quarvel::console::open_closed_standard_descriptors();
  return quarvel::dialogue::run(argc, argv);
}
