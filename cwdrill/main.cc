// cwdrill: Morse code practice with a keyed serial line.
#include "cwdrill/cwdrill_edition.h"
#include "practice/program/practice_program.h"

int main(int argc, char** argv) {
  return cwsuite::practice::runPracticeProgram("cwdrill", cwsuite::cwdrill::cwdrillEdition(),
                                      argc, argv);
}
