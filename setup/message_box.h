// Kinds and buttons of the setup program's message boxes. The values are the
// Windows ones, so that the Windows form can hand them on unchanged.
#pragma once

// Buttons of a box (low four bits of the kind).
constexpr int BOX_OK = 0x00;
constexpr int BOX_OKCANCEL = 0x01;
constexpr int BOX_YESNOCANCEL = 0x03;
constexpr int BOX_YESNO = 0x04;
// Yes, Yes to all, No, No to all: the engine's questions with answers for
// all. No system box has these buttons; every form draws its own.
constexpr int BOX_YESNO_ALL = 0x0E;
constexpr int BOX_BUTTONS_MASK = 0x0F;

// Icons.
constexpr int BOX_ICON_ERROR = 0x10;
constexpr int BOX_ICON_WARNING = 0x30;
constexpr int BOX_ICON_MASK = 0xF0;

// What a box returns: the button pressed, or BUTTON_NONE when no box could
// be shown.
constexpr int BUTTON_NONE = 0;
constexpr int BUTTON_OK = 1;
constexpr int BUTTON_CANCEL = 2;
constexpr int BUTTON_YES = 6;
constexpr int BUTTON_NO = 7;
constexpr int BUTTON_YES_ALL = 0x100;
constexpr int BUTTON_NO_ALL = 0x101;
