#include "app.h"

int main() {
    return quillframe::run_quillframe();
}
