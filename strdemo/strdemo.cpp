// Prints a string through a pointer to its first character, then that
// character.
#include <unistd.h>

#include "console/console.h"

int main()
{
    char text[12] = "Hello World";
    const char* s = text;

    console::output out(STDOUT_FILENO);
    console::output err(STDERR_FILENO);
    return console::run_reporting("strdemo", out, err, [&] {
        out.write("s is ");
        out.write(s);
        out.write("\ns[0] is ");
        out.write(std::string_view(s, 1));
        out.write("\n");
    });
}
