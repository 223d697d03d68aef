// The setup program's entry on every platform: the command line read, then
// the dialogs, an unattended installation, a listing, a check, an unpack or
// an uninstall. The platform supplies its interactive form.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class SetupServices;
class SetupUi;

// The platform's windows or terminal; never null.
using InteractiveUi = std::function<std::unique_ptr<SetupUi>()>;

// args without the program's name. out takes the listing, the log of an
// unattended run and --help; err the usage errors. Returns the exit status.
int setup_command(const std::vector<std::string>& args, const std::string& executable_path,
                  const InteractiveUi& interactive, SetupServices& services, FILE* out, FILE* err);
