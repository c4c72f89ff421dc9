#include "resize/resize.h"

int main()
{
    return resize::run_program();
}
