#include "resize/resize.h"

// The name the program goes by in its messages.
#ifndef PROGRAM_NAME
#define PROGRAM_NAME "resize"
#endif

int main()
{
    return resize::run_program(PROGRAM_NAME);
}
