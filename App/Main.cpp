// The program's entry point: builds GameCore and runs it. The program takes no arguments.
#include <cstdio>

int main()
{
    return 0;
}
