#include "platform/keydecoder.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"
#include "platform/letter_case.h"

namespace vdx {
namespace {

// Modifier bits, as xterm counts them.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
// Longer than any key sequence; a runaway CSI is dropped rather than held forever.
constexpr size_t kMaxSequenceBytes = 32;

KeyCodes Ext(uint8_t scan_code) {
  return KeyCodes::Extended(scan_code);
}
KeyCodes Ch(uint8_t c) {
  return KeyCodes::Char(c);
}

struct Builtin {
  std::string_view bytes;
  KeyCodes codes;
  int mods = 0;  // the modifiers the sequence itself stands for (rxvt's own forms)
};

// What xterm, rxvt, screen, tmux and the Linux console send, in the normal form that Normalize()
// gives modified keys (modifier taken off and applied by WithModifiers()).
const std::vector<Builtin>& Builtins() {
  static const auto* table = new std::vector<Builtin>{
      // F1-F4: xterm SS3 form, CSI form of the modified keys, Linux console.
      {"\x1bOP", Ext(59)},
      {"\x1bOQ", Ext(60)},
      {"\x1bOR", Ext(61)},
      {"\x1bOS", Ext(62)},
      {"\x1b[P", Ext(59)},
      {"\x1b[Q", Ext(60)},
      {"\x1b[R", Ext(61)},
      {"\x1b[S", Ext(62)},
      {"\x1b[[A", Ext(59)},
      {"\x1b[[B", Ext(60)},
      {"\x1b[[C", Ext(61)},
      {"\x1b[[D", Ext(62)},
      {"\x1b[[E", Ext(63)},
      // VT220 numbered function keys.
      {"\x1b[11~", Ext(59)},
      {"\x1b[12~", Ext(60)},
      {"\x1b[13~", Ext(61)},
      {"\x1b[14~", Ext(62)},
      {"\x1b[15~", Ext(63)},
      {"\x1b[17~", Ext(64)},
      {"\x1b[18~", Ext(65)},
      {"\x1b[19~", Ext(66)},
      {"\x1b[20~", Ext(67)},
      {"\x1b[21~", Ext(68)},
      // F11 and F12 exist on the keyboard but the program's keyboard service never reports them.
      {"\x1b[23~", KeyCodes::None()},
      {"\x1b[24~", KeyCodes::None()},
      // The Linux console and rxvt send Shift+F3 to Shift+F10 as F13 to F20 (Shift+F1 and
      // Shift+F2 are F11 and F12 there, which type nothing).
      {"\x1b[25~", Ext(61), kShift},
      {"\x1b[26~", Ext(62), kShift},
      {"\x1b[28~", Ext(63), kShift},
      {"\x1b[29~", Ext(64), kShift},
      {"\x1b[31~", Ext(65), kShift},
      {"\x1b[32~", Ext(66), kShift},
      {"\x1b[33~", Ext(67), kShift},
      {"\x1b[34~", Ext(68), kShift},
      // Editing keys; 7 and 8 are rxvt's Home and End.
      {"\x1b[1~", Ext(scan::kHome)},
      {"\x1b[2~", Ext(scan::kIns)},
      {"\x1b[3~", Ext(scan::kDel)},
      {"\x1b[4~", Ext(scan::kEnd)},
      {"\x1b[5~", Ext(scan::kPgUp)},
      {"\x1b[6~", Ext(scan::kPgDn)},
      {"\x1b[7~", Ext(scan::kHome)},
      {"\x1b[8~", Ext(scan::kEnd)},
      {"\x1b[H", Ext(scan::kHome)},
      {"\x1b[F", Ext(scan::kEnd)},
      {"\x1bOH", Ext(scan::kHome)},
      {"\x1bOF", Ext(scan::kEnd)},
      // Cursor keys, normal and application mode; lower case is rxvt's Shift (CSI) and Ctrl (SS3)
      // form.
      {"\x1b[A", Ext(scan::kUp)},
      {"\x1b[B", Ext(scan::kDown)},
      {"\x1b[C", Ext(scan::kRight)},
      {"\x1b[D", Ext(scan::kLeft)},
      {"\x1bOA", Ext(scan::kUp)},
      {"\x1bOB", Ext(scan::kDown)},
      {"\x1bOC", Ext(scan::kRight)},
      {"\x1bOD", Ext(scan::kLeft)},
      {"\x1b[a", Ext(scan::kUp), kShift},
      {"\x1b[b", Ext(scan::kDown), kShift},
      {"\x1b[c", Ext(scan::kRight), kShift},
      {"\x1b[d", Ext(scan::kLeft), kShift},
      {"\x1bOa", Ext(scan::kUp), kCtrl},
      {"\x1bOb", Ext(scan::kDown), kCtrl},
      {"\x1bOc", Ext(scan::kRight), kCtrl},
      {"\x1bOd", Ext(scan::kLeft), kCtrl},
      // Shift+Tab, as the PC keyboard reports it.
      {"\x1b[Z", Ext(scan::kShiftTab)},
      // Keypad centre key: no code.
      {"\x1b[E", KeyCodes::None()},
      {"\x1b[G", KeyCodes::None()},
      {"\x1bOE", KeyCodes::None()},
      // Keypad in application mode (a terminal may be left in it): the characters on the keys.
      {"\x1bOM", Ch(13)},
      {"\x1bOj", Ch('*')},
      {"\x1bOk", Ch('+')},
      {"\x1bOl", Ch(',')},
      {"\x1bOm", Ch('-')},
      {"\x1bOn", Ch('.')},
      {"\x1bOo", Ch('/')},
      {"\x1bOp", Ch('0')},
      {"\x1bOq", Ch('1')},
      {"\x1bOr", Ch('2')},
      {"\x1bOs", Ch('3')},
      {"\x1bOt", Ch('4')},
      {"\x1bOu", Ch('5')},
      {"\x1bOv", Ch('6')},
      {"\x1bOw", Ch('7')},
      {"\x1bOx", Ch('8')},
      {"\x1bOy", Ch('9')},
      {"\x1bOX", Ch('=')},
  };
  return *table;
}

bool IsParamByte(uint8_t b) {
  return b >= 0x30 && b <= 0x3F;
}
bool IsIntermediateByte(uint8_t b) {
  return b >= 0x20 && b <= 0x2F;
}
bool IsFinalByte(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

// A complete CSI or SS3 sequence split into its unmodified form and the modifiers it reports:
// ESC [1;5A -> ESC [A with Ctrl, ESC [15;2~ -> ESC [15~ with Shift, ESC O5P -> ESC OP with Ctrl,
// rxvt's ESC [2^ / ESC [2$ / ESC [2@ -> ESC [2~ with Ctrl / Shift / both. Sequences that are not
// key reports (private parameters, intermediates) come back unchanged.
struct Normalized {
  std::string seq;
  int mods = 0;
};

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8); Meta counts as Alt.
int ModsFromParam(std::string_view param) {
  int m = 0;
  for (char c : param) {
    if (c < '0' || c > '9' || m > 100) return 0;
    m = m * 10 + (c - '0');
  }
  if (m < 2) return 0;
  int bits = m - 1;
  return (bits & (kShift | kAlt | kCtrl)) | ((bits & 8) ? kAlt : 0);
}

Normalized Normalize(std::string_view seq) {
  Normalized out{std::string(seq), 0};
  if (seq.size() < 3) return out;
  char intro = seq[1];
  char final_byte = seq.back();
  std::string_view params = seq.substr(2, seq.size() - 3);
  for (char c : params) {
    if (!IsParamByte(static_cast<uint8_t>(c)) || c == '<' || c == '=' || c == '>' || c == '?') {
      return out;
    }
  }
  std::string plain = "\x1b";
  plain += intro;
  if (intro == 'O') {
    if (params.find(';') != std::string_view::npos) return out;
    plain += final_byte;
    return {plain, ModsFromParam(params)};
  }
  // A key report has at most the key number and the modifier.
  if (std::count(params.begin(), params.end(), ';') > 1) return out;
  size_t semi = params.find(';');
  std::string_view first = params.substr(0, semi);
  int mods = semi == std::string_view::npos ? 0 : ModsFromParam(params.substr(semi + 1));
  if (final_byte == '^') mods |= kCtrl;
  if (final_byte == '$') mods |= kShift;
  if (final_byte == '@') mods |= kCtrl | kShift;
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    plain += first;
    plain += '~';
  } else if (first.empty() || first == "1") {
    plain += final_byte;
  } else {
    return out;
  }
  return {plain, mods};
}

// What a key gives with Shift, Ctrl or Alt held, as the PC keyboard service reports it: Alt wins
// over Ctrl, Ctrl over Shift. The keys that only the enhanced keyboard call reports (Ctrl+Up,
// Alt+arrows, Ctrl+Ins, ...) give nothing; Shift leaves the editing and cursor keys as they are.
KeyCodes WithModifiers(KeyCodes plain, int mods) {
  if (mods == 0 || plain.count != 2) return mods & (kAlt | kCtrl) ? KeyCodes::None() : plain;
  uint8_t s = plain.code[1];
  if (s >= scan::kF1 && s <= scan::kF10) {
    int n = s - scan::kF1;
    if (mods & kAlt) return Ext(static_cast<uint8_t>(scan::kAltF1 + n));
    if (mods & kCtrl) return Ext(static_cast<uint8_t>(scan::kCtrlF1 + n));
    return Ext(static_cast<uint8_t>(scan::kShiftF1 + n));
  }
  if (mods & kAlt) return KeyCodes::None();
  if (!(mods & kCtrl)) return plain;
  switch (s) {
    case scan::kLeft:
      return Ext(scan::kCtrlLeft);
    case scan::kRight:
      return Ext(scan::kCtrlRight);
    case scan::kHome:
      return Ext(scan::kCtrlHome);
    case scan::kEnd:
      return Ext(scan::kCtrlEnd);
    case scan::kPgUp:
      return Ext(scan::kCtrlPgUp);
    case scan::kPgDn:
      return Ext(scan::kCtrlPgDn);
    default:
      return KeyCodes::None();
  }
}

// Alt and a typed character: letters give their key's scan code (either case), the top-row digits
// and - = give 120-131, Alt+Space is a space; the rest has no code on the PC keyboard.
KeyCodes AltKey(uint8_t c) {
  static constexpr char kRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
  c = static_cast<uint8_t>(AsciiUpper(static_cast<char>(c)));
  if (c >= 'A' && c <= 'Z') {
    for (size_t i = 0; i < sizeof kRows - 1; ++i) {
      if (kRows[i] == static_cast<char>(c)) return Ext(static_cast<uint8_t>(16 + i));
    }
  }
  if (c >= '1' && c <= '9') return Ext(static_cast<uint8_t>(scan::kAlt1 + (c - '1')));
  if (c == '0') return Ext(scan::kAlt1 + 9);
  if (c == '-') return Ext(scan::kAlt1 + 10);
  if (c == '=') return Ext(scan::kAlt1 + 11);
  if (c == ' ') return Ch(' ');
  return KeyCodes::None();
}

// The keypad corner keys (ka1, ka3, kc1, kc3) are left out: their SS3 codes are the keypad's
// digits in application mode, which the built-in table types as digits.
constexpr std::array<TerminfoKey, 23> kTerminfoKeys = {{
    {"kf1", KeyCodes::Extended(59)},
    {"kf2", KeyCodes::Extended(60)},
    {"kf3", KeyCodes::Extended(61)},
    {"kf4", KeyCodes::Extended(62)},
    {"kf5", KeyCodes::Extended(63)},
    {"kf6", KeyCodes::Extended(64)},
    {"kf7", KeyCodes::Extended(65)},
    {"kf8", KeyCodes::Extended(66)},
    {"kf9", KeyCodes::Extended(67)},
    {"kf10", KeyCodes::Extended(68)},
    {"kf11", KeyCodes{}},
    {"kf12", KeyCodes{}},
    {"khome", KeyCodes::Extended(71)},
    {"kend", KeyCodes::Extended(79)},
    {"kcuu1", KeyCodes::Extended(72)},
    {"kcud1", KeyCodes::Extended(80)},
    {"kcub1", KeyCodes::Extended(75)},
    {"kcuf1", KeyCodes::Extended(77)},
    {"kpp", KeyCodes::Extended(73)},
    {"knp", KeyCodes::Extended(81)},
    {"kich1", KeyCodes::Extended(82)},
    {"kdch1", KeyCodes::Extended(83)},
    {"kcbt", KeyCodes::Extended(15)},
}};

}  // namespace

std::span<const TerminfoKey> TerminfoKeyCaps() {
  return kTerminfoKeys;
}

KeyDecoder::KeyDecoder() {
  for (const auto& b : Builtins()) {
    sequences_[std::string(b.bytes)] = {b.codes, static_cast<uint8_t>(b.mods)};
  }
}

void KeyDecoder::AddSequence(std::string_view bytes, KeyCodes codes) {
  if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != kEsc) return;
  sequences_[std::string(bytes)] = {codes, 0};
}

void KeyDecoder::Emit(const SequenceKey& key, int more_mods) {
  Emit(WithModifiers(key.codes, key.mods | more_mods));
}

std::vector<uint8_t> KeyDecoder::TakeKeys() {
  std::vector<uint8_t> keys;
  keys.swap(out_);
  return keys;
}

std::vector<uint8_t> KeyDecoder::DecodeAll(std::string_view bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  if (decoder.PendingEscape()) decoder.Timeout();
  return decoder.TakeKeys();
}

void KeyDecoder::Emit(const KeyCodes& codes) {
  for (int i = 0; i < codes.count; ++i) out_.push_back(codes.code[i]);
}

void KeyDecoder::Feed(std::string_view bytes) {
  for (char c : bytes) Feed(static_cast<uint8_t>(c));
}

void KeyDecoder::Feed(uint8_t byte) {
  if (esc_.empty()) {
    FeedPlain(byte);
  } else {
    FeedEscape(byte);
  }
}

void KeyDecoder::FeedPlain(uint8_t byte) {
  if (utf8_need_ > 0 || byte >= 0x80) {
    FeedUtf8(byte);
    return;
  }
  switch (byte) {
    case kEsc:
      esc_.assign(1, static_cast<char>(kEsc));
      break;
    case 0:
      // Ctrl+Space, Ctrl+@, Ctrl+2: the PC keyboard gives them as extended key 3.
      Emit(KeyCodes::Extended(3));
      break;
    case 13:
      Emit(13);
      break;
    case 127:
      Emit(8);
      break;
    default:
      Emit(byte);  // printable ASCII, Ctrl+letter (1-26, Ctrl+J 10), Tab, and 28-31
  }
}

void KeyDecoder::FeedUtf8(uint8_t byte) {
  if (utf8_need_ > 0) {
    if ((byte & 0xC0) != 0x80) {
      // A broken character is dropped; the byte that broke it starts afresh.
      utf8_need_ = 0;
      alt_utf8_ = false;
      FeedPlain(byte);
      return;
    }
    utf8_cp_ = (utf8_cp_ << 6) | (byte & 0x3F);
    if (--utf8_need_ > 0) return;
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    char32_t cp = utf8_cp_;
    if (cp < kMin[utf8_len_] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
    // Only the letters and signs above 127: a typed picture such as an arrow must not pass for a
    // control code (the glyph of 27 would act as Esc).
    auto code = UnicodeToCp437(cp);
    if (code && *code >= 128 && !alt_utf8_) Emit(*code);
    alt_utf8_ = false;  // Alt with a letter the PC keyboard has no code for
    return;
  }
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8_cp_ = byte & 0x1F, utf8_need_ = 1, utf8_len_ = 2;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8_cp_ = byte & 0x0F, utf8_need_ = 2, utf8_len_ = 3;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8_cp_ = byte & 0x07, utf8_need_ = 3, utf8_len_ = 4;
  }
  // Anything else (a stray continuation byte, C0, C1, F5-FF) is not UTF-8 and is dropped.
}

bool KeyDecoder::IsPrefixOfKnown(const std::string& bytes) const {
  auto it = sequences_.upper_bound(bytes);
  return it != sequences_.end() && it->first.size() > bytes.size() &&
         it->first.compare(0, bytes.size(), bytes) == 0;
}

void KeyDecoder::FeedEscape(uint8_t byte) {
  if (esc_.size() == 1) {
    if (byte == kEsc) {
      // Esc pressed twice: the first one is a key of its own.
      Emit(27);
      return;
    }
    esc_ += static_cast<char>(byte);
    if (byte == '[' || byte == 'O') return;
  } else if (esc_[1] == '[') {
    if (esc_ == "\x1b[" && byte == '[') {  // Linux console F1-F5: ESC [ [ letter
      esc_ += '[';
      return;
    }
    bool linux_fkey = esc_ == "\x1b[[";
    // rxvt ends Shift+key with "$", which the CSI grammar counts as an intermediate byte.
    bool rxvt_shift =
        byte == '$' && !linux_fkey && esc_.find_first_not_of("0123456789;", 2) == std::string::npos;
    if (IsFinalByte(byte) || rxvt_shift) {
      esc_ += static_cast<char>(byte);
      FinishSequence();
      return;
    }
    if (!linux_fkey && (IsParamByte(byte) || IsIntermediateByte(byte))) {
      Hold(byte);
      return;
    }
    // A control byte inside a sequence: the broken sequence goes, the byte counts on its own.
    esc_.clear();
    overlong_ = false;
    FeedPlain(byte);
    return;
  } else if (esc_[1] == 'O') {
    if (IsFinalByte(byte)) {
      esc_ += static_cast<char>(byte);
      FinishSequence();
      return;
    }
    if (IsParamByte(byte)) {
      Hold(byte);
      return;
    }
    esc_.clear();
    overlong_ = false;
    FeedPlain(byte);
    return;
  } else {
    esc_ += static_cast<char>(byte);
  }

  // Esc and bytes that are neither CSI nor SS3: only a sequence the terminal description taught.
  auto it = sequences_.find(esc_);
  bool longer = IsPrefixOfKnown(esc_);
  if (it != sequences_.end() && !longer) {
    Emit(it->second);
    esc_.clear();
    return;
  }
  if (longer) return;
  EmitAlt();
}

// Esc and what followed it in the same burst is Alt with that key; what came after the first
// key is typed on its own.
void KeyDecoder::EmitAlt() {
  std::string rest = esc_.substr(1);
  esc_.clear();
  if (rest.empty()) {
    Emit(27);
    return;
  }
  uint8_t first = static_cast<uint8_t>(rest[0]);
  if (first >= 0x80) {
    alt_utf8_ = true;
    FeedUtf8(first);
    if (utf8_need_ == 0) alt_utf8_ = false;
  } else {
    Emit(AltKey(first));
  }
  for (size_t i = 1; i < rest.size(); ++i) Feed(static_cast<uint8_t>(rest[i]));
}

void KeyDecoder::Hold(uint8_t byte) {
  // A runaway sequence is still swallowed up to its final byte, but not stored.
  if (esc_.size() < kMaxSequenceBytes) {
    esc_ += static_cast<char>(byte);
  } else {
    overlong_ = true;
  }
}

void KeyDecoder::FinishSequence() {
  if (overlong_) {
    overlong_ = false;
    esc_.clear();
    return;
  }
  auto it = sequences_.find(esc_);
  if (it != sequences_.end()) {
    Emit(it->second);
  } else {
    Normalized plain = Normalize(esc_);
    it = sequences_.find(plain.seq);
    if (it != sequences_.end()) Emit(it->second, plain.mods);
  }
  // An unknown sequence is swallowed whole: never typed as text.
  esc_.clear();
}

void KeyDecoder::Timeout() {
  if (esc_.empty()) return;
  if (overlong_) {
    overlong_ = false;
    esc_.clear();
    return;
  }
  auto it = sequences_.find(esc_);
  if (it != sequences_.end()) {
    Emit(it->second);
    esc_.clear();
    return;
  }
  if (esc_.size() <= 2 || !(esc_[1] == '[' || esc_[1] == 'O')) {
    // A lone Esc, or Alt with "[", "O" or the start of a taught sequence.
    EmitAlt();
    return;
  }
  // A sequence that began and never ended: dropped, as an unknown one would be.
  esc_.clear();
}

}  // namespace vdx
