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

// "qxeng: <message>" and where the usage is, one line on stderr; returns 2:
// the status of a command line that cannot be understood.
int usage_error(const char* message);
