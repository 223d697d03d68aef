// The setup program's own texts.
#pragma once

constexpr const char* SETUP_CAPTION = "VEXLOR for Windows 95";
constexpr const char* WELCOME_TEXT =
    "Welcome to the Vexlor setup program. This program will install the VEXLOR software on "
    "your computer.";
constexpr const char* SELECT_TEXT = "Please select the directory to install VEXLOR for Windows 95:";
constexpr const char* PATH_LABEL = "Path:";
// The "&" stands before the key letter. The terminal form prints this as "[C]ontinue" and accepts
// "c" or "continue" in either case.
constexpr const char* CONTINUE_LABEL = "&Continue";
constexpr const char* EXIT_LABEL = "E&xit";

constexpr const char* INPUT_CAPTION = "Enter input";
// Without "&" the first letter is the key in the terminal form, so this shows as "[O]K" and "o"
// picks it.
constexpr const char* OK_LABEL = "OK";
constexpr const char* CANCEL_LABEL = "Cancel";

constexpr const char* DONE_OK_LABEL = "&Ok";
constexpr const char* DONE_HEADLINE = "The installation of the VEXLOR software is complete!";
// The %s is for the installation directory. SetupUi::done expects the finished text, so the
// directory has to be put in before the call.
constexpr const char* DONE_DETAIL =
    "We recommend that you put \"%s\" in your path. Also please read VEXLOR.WRI and REGISTER.WRI.";
// A failed or cancelled installation is never reported as complete.
constexpr const char* FAILED_HEADLINE = "The installation of the VEXLOR software did not complete!";
constexpr const char* FAILED_DETAIL =
    "Some files could not be installed in \"%s\". Please run the setup program again.";

constexpr const char* ARCHIVE_BESIDE = "vexlor.tar";
constexpr const char* FIRST_LINE = "Extracting from %s to %s ...\n";
constexpr const char* LINK_NAME = "Vexlor.lnk";
constexpr const char* TARGET_NAME = "vrdriv.exe";
constexpr const char* LINK_DESCRIPTION = "VEXLOR";
constexpr const char* LIBRARY_NAME = "vexlor.dll";
// The POSIX code passes this name to dlsym, so it must match the library's exported symbol
// exactly, case included.
constexpr const char* REGISTER_ENTRY = "DllRegisterServer";
constexpr const char* UNREGISTER_ENTRY = "DllUnregisterServer";
