/* Tries to grab each shortcut on the root window, as another program binding it would, and
 * prints "SHORTCUT grabbed" or "SHORTCUT busy" for each. Without --hold the grabs are released
 * before it exits; with --hold they are kept until standard input closes.
 * Shortcuts are written like "ctrl+shift+4": modifiers ctrl, shift, alt or super, then a key
 * sym name. Usage: x11-try-grab [--hold] SHORTCUT... */
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

static int last_error = 0;

static int remember_error(Display* display, XErrorEvent* event) {
    (void)display;
    last_error = event->error_code;
    return 0;
}

static unsigned modifier_mask(const char* name) {
    if (strcasecmp(name, "ctrl") == 0 || strcasecmp(name, "control") == 0) return ControlMask;
    if (strcasecmp(name, "shift") == 0) return ShiftMask;
    if (strcasecmp(name, "alt") == 0) return Mod1Mask;
    if (strcasecmp(name, "super") == 0) return Mod4Mask;
    return 0;
}

/* Splits "ctrl+alt+5" into its modifier mask and key code; returns 0 when it is not one. */
static int parse_shortcut(Display* display, const char* text, unsigned* modifiers, KeyCode* keycode) {
    char copy[128];
    if (strlen(text) >= sizeof copy) return 0;
    strcpy(copy, text);
    *modifiers = 0;
    char* part = strtok(copy, "+");
    char* next = part == NULL ? NULL : strtok(NULL, "+");
    while (next != NULL) {
        const unsigned mask = modifier_mask(part);
        if (mask == 0) return 0;
        *modifiers |= mask;
        part = next;
        next = strtok(NULL, "+");
    }
    if (part == NULL) return 0;
    const KeySym keysym = XStringToKeysym(part);
    *keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    return *keycode != 0;
}

int main(int argc, char** argv) {
    const int hold = argc > 1 && strcmp(argv[1], "--hold") == 0;
    const int first = hold ? 2 : 1;
    if (argc <= first) {
        fprintf(stderr, "usage: %s [--hold] SHORTCUT...\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "cannot open display\n");
        return 2;
    }
    XSetErrorHandler(remember_error);
    const Window root = DefaultRootWindow(display);
    for (int i = first; i < argc; ++i) {
        unsigned modifiers = 0;
        KeyCode keycode = 0;
        if (!parse_shortcut(display, argv[i], &modifiers, &keycode)) {
            fprintf(stderr, "not a shortcut on this keyboard: %s\n", argv[i]);
            XCloseDisplay(display);
            return 2;
        }
        last_error = 0;
        XGrabKey(display, keycode, modifiers, root, True, GrabModeAsync, GrabModeAsync);
        XSync(display, False);
        const int busy = last_error == BadAccess;
        if (last_error != 0 && !busy) {
            fprintf(stderr, "grabbing %s failed with X error %d\n", argv[i], last_error);
            XCloseDisplay(display);
            return 2;
        }
        if (!busy && !hold) {
            XUngrabKey(display, keycode, modifiers, root);
            XSync(display, False);
        }
        printf("%s %s\n", argv[i], busy ? "busy" : "grabbed");
        fflush(stdout);
    }
    if (hold) {
        while (getchar() != EOF) {
        }
    }
    XCloseDisplay(display);
    return 0;
}
