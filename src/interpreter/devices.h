// The DOS devices a command may name (NUL, CON, PRN, LPT1-3, AUX, COM1-4), and the keyboard
// read as the device CON: lines typed with echo until Ctrl+Z.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "interpreter/command.h"
#include "shell/session.h"

namespace vdx::interp {

enum class Device {
  kNone,
  kNul,      // discards what is written, reads as empty
  kCon,      // the screen and the keyboard
  kPrinter,  // PRN, LPT1-LPT3: no printer port here
  kSerial,   // AUX, COM1-COM4: no serial port here
};

// The device a name stands for: its last component without the extension, in any letter
// case, in any existing directory ("C:\SUB\nul.txt" is NUL); a trailing ":" is allowed
// ("LPT1:"). kNone for a name in a directory that does not exist, which is no device.
Device DeviceOf(const Dos& dos, std::string_view dos_name);
// "PRN", "COM1": the device's name as DOS writes it.
std::string DeviceName(std::string_view dos_name);
// What a command gets from a device that cannot be reached here.
std::string WriteFault(std::string_view dos_name);
std::string ReadFault(std::string_view dos_name);

enum class LineEnd {
  kEnter,      // the line was ended with Enter
  kEndOfFile,  // the line held Ctrl+Z (or F6): the text before it is the last
  kBreak,      // Ctrl+C: "^C" shown, break_seen set
};

// Reads one line from the keyboard as DOS does for the device CON: typed characters are
// echoed, Backspace takes one back, Esc starts the line again ("\" and a new line), Ctrl+Z or
// F6 shows "^Z" and marks the end of the input, Enter ends the line and the screen line.
// `line` gets the text before any Ctrl+Z.
LineEnd ReadConsoleLine(Session& s, std::string& line);

// A file named as a command's standard input ("<" or a filter's argument): its bytes, or the
// device. nullopt after the message: "File not found", with " - NAME" when `name_in_message`.
std::optional<Input> OpenInputFile(Session& s, const std::string& name, bool name_in_message);
// A listed file as a command's input; nullopt after "File not found - SHOWN".
std::optional<Input> OpenInputEntry(Session& s, const Dos::DirEntry& entry,
                                    const std::string& shown);

}  // namespace vdx::interp
