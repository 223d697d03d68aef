// The verbs of the qxeng command line. Each verb lives in a file of its own
// and registers itself with a static VerbRegistration.
#pragma once

struct Verb {
    const char* name;
    int (*run)(int argc, char** argv);  // argv[0] is the verb
};

struct VerbRegistration {
    explicit VerbRegistration(const Verb& verb);
};

const Verb* find_verb(const char* name);

// Prints the usage to stderr after "qxeng: <message>" and returns 2: the
// status of a command line that cannot be understood.
int usage_error(const char* message);
// The usage text; verbs that are not built are marked so.
void print_usage(bool to_stderr);
