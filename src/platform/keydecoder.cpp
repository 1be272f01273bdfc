#include "platform/keydecoder.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"

namespace vdx {
namespace {

constexpr uint8_t kEsc = 0x1B;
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
};

// What xterm, rxvt, screen, tmux and the Linux console send, in the normal form that Normalize()
// gives modified keys (modifier dropped). Keys typed with Shift, Ctrl or Alt act as the plain key.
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
      // Cursor keys, normal and application mode; lower case is rxvt's Shift/Ctrl form.
      {"\x1b[A", Ext(scan::kUp)},
      {"\x1b[B", Ext(scan::kDown)},
      {"\x1b[C", Ext(scan::kRight)},
      {"\x1b[D", Ext(scan::kLeft)},
      {"\x1bOA", Ext(scan::kUp)},
      {"\x1bOB", Ext(scan::kDown)},
      {"\x1bOC", Ext(scan::kRight)},
      {"\x1bOD", Ext(scan::kLeft)},
      {"\x1b[a", Ext(scan::kUp)},
      {"\x1b[b", Ext(scan::kDown)},
      {"\x1b[c", Ext(scan::kRight)},
      {"\x1b[d", Ext(scan::kLeft)},
      {"\x1bOa", Ext(scan::kUp)},
      {"\x1bOb", Ext(scan::kDown)},
      {"\x1bOc", Ext(scan::kRight)},
      {"\x1bOd", Ext(scan::kLeft)},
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

// The unmodified form of a complete CSI or SS3 sequence: ESC [1;5A -> ESC [A, ESC [15;2~ ->
// ESC [15~, ESC O5P -> ESC OP, rxvt's ESC [2^ / ESC [2$ / ESC [2@ -> ESC [2~. Sequences that are
// not key reports (private parameters, intermediates) come back unchanged.
std::string Normalize(std::string_view seq) {
  if (seq.size() < 3) return std::string(seq);
  char intro = seq[1];
  char final_byte = seq.back();
  std::string_view params = seq.substr(2, seq.size() - 3);
  for (char c : params) {
    if (!IsParamByte(static_cast<uint8_t>(c)) || c == '<' || c == '=' || c == '>' || c == '?') {
      return std::string(seq);
    }
  }
  std::string out = "\x1b";
  out += intro;
  if (intro == 'O') {
    out += final_byte;
    return out;
  }
  // A key report has at most the key number and the modifier.
  if (std::count(params.begin(), params.end(), ';') > 1) return std::string(seq);
  std::string_view first = params.substr(0, params.find(';'));
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    out += first;
    out += '~';
  } else if (first.empty() || first == "1") {
    out += final_byte;
  } else {
    return std::string(seq);
  }
  return out;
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
  for (const auto& b : Builtins()) sequences_[std::string(b.bytes)] = b.codes;
}

void KeyDecoder::AddSequence(std::string_view bytes, KeyCodes codes) {
  if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != kEsc) return;
  sequences_[std::string(bytes)] = codes;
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
      // Ctrl+Space: a lone 0 would pass for the start of an extended key.
      break;
    case 10:
    case 13:
      Emit(13);
      break;
    case 127:
      Emit(8);
      break;
    default:
      Emit(byte);  // printable ASCII, Ctrl+letter (1-26), Tab, and 28-31
  }
}

void KeyDecoder::FeedUtf8(uint8_t byte) {
  if (utf8_need_ > 0) {
    if ((byte & 0xC0) != 0x80) {
      // A broken character is dropped; the byte that broke it starts afresh.
      utf8_need_ = 0;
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
    if (code && *code >= 128) Emit(*code);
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
  // Alt+key, or Esc typed just before a key: both keys count, Esc first, so nothing typed is lost.
  std::string rest = esc_.substr(1);
  esc_.clear();
  Emit(27);
  for (char c : rest) Feed(static_cast<uint8_t>(c));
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
  if (it == sequences_.end()) it = sequences_.find(Normalize(esc_));
  if (it != sequences_.end()) Emit(it->second);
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
  if (esc_.size() <= 2) {
    // A lone Esc, or Esc and one key ("[" or "O" typed, or Alt with it).
    std::string rest = esc_.substr(1);
    esc_.clear();
    Emit(27);
    for (char c : rest) FeedPlain(static_cast<uint8_t>(c));
    return;
  }
  // A sequence that began and never ended: dropped, as an unknown one would be.
  esc_.clear();
}

}  // namespace vdx
