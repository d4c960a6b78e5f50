/*
 * Hands the command line to run_quillframe and returns its exit status.
 */
#include "app.h"

int main(int argc, char** argv) {
    return quillframe::run_quillframe(argc, argv);
}
