// The setup program's modal dialogs from the resource script, and what they
// share: the instance the resources come from, centring, the icon, the text
// of a control.
#pragma once

#include <windows.h>

#include <string>

// The program's instance, kept by WinMain for loading dialogs and icons.
extern HINSTANCE app_instance;

// The welcome dialog: true with the directory typed (never empty) after
// Continue; false after Exit or when the window is closed.
// directory comes in with the product's default, offered in the edit field.
bool show_welcome_dialog(std::string& directory);
// The "Enter input" dialog over owner: true with the text after OK.
bool show_input_dialog(HWND owner, std::string& answer);
// A question with Yes, Yes to all, No and No to all over owner; returns the
// BUTTON_ value pressed.
int show_answer_dialog(HWND owner, const char* text, const char* caption);
// The completion dialog with its headline and detail text.
void show_done_dialog(const char* headline, const std::string& detail);

// Moves a window to the middle of the screen, keeping its size.
void center_on_screen(HWND window);
// Gives a dialog the program's icon in its frame.
void use_setup_icon(HWND dialog);
// The text of a dialog's control, at most limit - 1 characters.
std::string item_text(HWND dialog, int id, int limit);
