// The program's entry point: runs the start-up sequence and the event loop.
#include "app/uProgramBlock.h"

int main(int argc, char** argv)
{
  return RunProgram(argc, argv);
}
