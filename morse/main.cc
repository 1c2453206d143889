// morse: the compact Morse code practice program, sound only.
#include "morse/morse_edition.h"
#include "practice/program/practice_program.h"

int main(int argc, char** argv) {
  return cwsuite::practice::runPracticeProgram("morse", cwsuite::morse::morseEdition(), argc,
                                      argv);
}
