// Prints a string through a pointer to its first character, then that
// character.
#include "io/output.h"
#include "io/runner.h"

int main()
{
    char text[12] = "Hello World";
    const char* s = text;

    return io::run_on_standard_output("strdemo", [&](io::output& out) {
        out.write("s is ");
        out.write(s);
        out.write("\ns[0] is ");
        out.write(std::string_view(s, 1));
        out.write("\n");
    });
}
