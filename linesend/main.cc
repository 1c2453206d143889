// linesend: keys Morse code on a serial line from the keyboard.
#include "linesend/program/keyer_program.h"

int main(int argc, char* argv[]) {
  return cwsuite::linesend::runKeyerProgram(argc, argv);
}
