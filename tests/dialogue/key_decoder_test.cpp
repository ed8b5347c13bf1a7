// The key decoder over the byte sequences real terminals send, fed one byte at a time.
#include "dialogue/detail/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarvel::dialogue::detail {
namespace {

// Feeds the segments' bytes; between segments, and after the last, the short wait runs out if a
// sequence is open. Returns the keys' names joined.
std::string decode(const std::vector<std::string>& segments, std::uint8_t erase = 127,
                   const console::KeyboardCodeset& codeset = {}) {
  KeyDecoder decoder(erase, codeset);
  std::string names;
  for (const std::string& segment : segments) {
    for (const char byte : segment) {
      for (const Key key : decoder.feed(static_cast<std::uint8_t>(byte))) names += key_name(key);
    }
    if (decoder.pending()) {
      for (const Key key : decoder.wait_ran_out()) names += key_name(key);
    }
    EXPECT_FALSE(decoder.pending());
  }
  return names;
}

struct Case {
  const char* bytes;
  const char* keys;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(decode({c.bytes}), c.keys)
        << "bytes: " << ::testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, XtermVteAndTmuxCursorAndEditingKeys) {
  check({
      {"\x1b[A", "<up>"},        {"\x1b[B", "<down>"}, {"\x1b[C", "<right>"}, {"\x1b[D", "<left>"},
      {"\x1bOA", "<up>"},        {"\x1bOB", "<down>"}, {"\x1bOC", "<right>"}, {"\x1bOD", "<left>"},
      {"\x1b[H", "<home>"},      {"\x1b[F", "<end>"},  {"\x1bOH", "<home>"},  {"\x1bOF", "<end>"},
      {"\x1b[1~", "<home>"},     {"\x1b[4~", "<end>"}, {"\x1b[7~", "<home>"}, {"\x1b[8~", "<end>"},
      {"\x1b[2~", "<ins>"},      {"\x1b[3~", "<del>"}, {"\x1b[5~", "<pgup>"}, {"\x1b[6~", "<pgdn>"},
      {"\x1b[Z", "<shift-tab>"},
  });
}

TEST(KeyDecoder, FunctionKeys) {
  check({
      {"\x1bOP", "<f1>"},
      {"\x1bOQ", "<f2>"},
      {"\x1bOR", "<f3>"},
      {"\x1bOS", "<f4>"},
      {"\x1b[11~", "<f1>"},
      {"\x1b[12~", "<f2>"},
      {"\x1b[13~", "<f3>"},
      {"\x1b[14~", "<f4>"},
      {"\x1b[15~", "<f5>"},
      {"\x1b[17~", "<f6>"},
      {"\x1b[18~", "<f7>"},
      {"\x1b[19~", "<f8>"},
      {"\x1b[20~", "<f9>"},
      {"\x1b[21~", "<f10>"},
      {"\x1b[23~", "<f11>"},
      {"\x1b[24~", "<f12>"},
      // The Linux console's F1 to F5.
      {"\x1b[[A", "<f1>"},
      {"\x1b[[B", "<f2>"},
      {"\x1b[[C", "<f3>"},
      {"\x1b[[D", "<f4>"},
      {"\x1b[[E", "<f5>"},
  });
}

TEST(KeyDecoder, ModifiedKeys) {
  check({
      {"\x1b[1;5D", "<ctrl-left>"},
      {"\x1b[1;5C", "<ctrl-right>"},
      {"\x1b[1;5A", "<ctrl-up>"},
      {"\x1b[1;5B", "<ctrl-down>"},
      {"\x1b[1;5H", "<ctrl-home>"},
      {"\x1b[1;5F", "<ctrl-end>"},
      {"\x1b[2;5~", "<ctrl-ins>"},
      {"\x1b[3;5~", "<ctrl-del>"},
      {"\x1b[5;5~", "<ctrl-pgup>"},
      {"\x1b[6;5~", "<ctrl-pgdn>"},
      {"\x1b[1;5~", "<ctrl-home>"},
      {"\x1b[4;5~", "<ctrl-end>"},
      {"\x1b[1;2P", "<shift-f1>"},
      {"\x1b[1;5P", "<ctrl-f1>"},
      {"\x1b[1;3P", "<alt-f1>"},
      {"\x1b[1;2S", "<shift-f4>"},
      {"\x1b[24;2~", "<shift-f12>"},
      {"\x1b[24;5~", "<ctrl-f12>"},
      {"\x1b[24;3~", "<alt-f12>"},
      {"\x1b[15;2~", "<shift-f5>"},
      {"\x1b[1;3D", "<alt-other>"},
      {"\x1b[1;9C", "<alt-other>"},  // Alt and Meta
      {"\x1b[1;7D", "<alt-other>"},
      {"\x1b[3;3~", "<alt-other>"},
      {"\x1b[1;2D", "<left>"},
      {"\x1b[1;2H", "<home>"},  // Shift alone changes nothing
      {"\x1b[3;2~", "<del>"},
      {"\x1b[1;6D", "<ctrl-left>"},
      {"\x1b[1;6P", "<ctrl-f1>"},
      {"\x1b[1;4P", "<alt-f1>"},
      // Older forms with the modifier alone.
      {"\x1bO5D", "<ctrl-left>"},
      {"\x1bO2P", "<shift-f1>"},
      {"\x1b[5C", "<ctrl-right>"},
      {"\x1bO5H", "<ctrl-home>"},
  });
}

TEST(KeyDecoder, RxvtForms) {
  check({
      {"\x1bOd", "<ctrl-left>"},
      {"\x1bOc", "<ctrl-right>"},
      {"\x1bOa", "<ctrl-up>"},
      {"\x1bOb", "<ctrl-down>"},
      {"\x1b[d", "<left>"},
      {"\x1b[a", "<up>"},
      {"\x1b[7^", "<ctrl-home>"},
      {"\x1b[8^", "<ctrl-end>"},
      {"\x1b[7$", "<home>"},
      {"\x1b[3^", "<ctrl-del>"},
      {"\x1b[2^", "<ctrl-ins>"},
      {"\x1b[5^", "<ctrl-pgup>"},
      {"\x1b[6^", "<ctrl-pgdn>"},
      {"\x1b[2@", "<ctrl-ins>"},
      {"\x1b[11^", "<ctrl-f1>"},
      {"\x1b[23$", "<shift-f11>"},
      {"\x1b[24$", "<shift-f12>"},
      {"\x1b[25~", "<shift-f3>"},
      {"\x1b[26~", "<shift-f4>"},
      {"\x1b[28~", "<shift-f5>"},
      {"\x1b[29~", "<shift-f6>"},
      {"\x1b[31~", "<shift-f7>"},
      {"\x1b[32~", "<shift-f8>"},
      {"\x1b[33~", "<shift-f9>"},
      {"\x1b[34~", "<shift-f10>"},
      {"\x1b[25^", "<ctrl-f3>"},  // Ctrl with a shifted number: Ctrl counts
      {"\x1b[33$", "<shift-f9>"},
      // Alt with a sequence is Esc before it.
      {"\x1b\x1b[A", "<alt-other>"},
      {"\x1b\x1bOD", "<alt-other>"},
      {"\x1b\x1b[1~", "<alt-other>"},
      {"\x1b\x1b[11~", "<alt-f1>"},
  });
}

TEST(KeyDecoder, AltWithAKey) {
  check({
      {"\x1bx", "<alt-x>"},
      {"\x1bX", "<alt-X>"},
      {"\x1b"
       "5",
       "<alt-5>"},
      {"\x1b-", "<alt-->"},
      {"\x1b=", "<alt-=>"},
      {"\x1b,", "<alt-,>"},
      {"\x1b\x7f", "<alt-0x7f>"},
      {"\x1b\b", "<alt-0x7f>"},
      {"\x1b\r", "<alt-enter>"},
      {"\x1b\xc3\xa9", "<alt-other>"},
      {"\x1b\xff", "<alt-other>"},
      {"\x1b\x1b\x1b", "<alt-other><alt-other>"},
  });
}

TEST(KeyDecoder, KeypadInApplicationMode) {
  check({
      {"\x1bOM", "<enter>"},
      {"\x1bOp", "0"},
      {"\x1bOy", "9"},
      {"\x1bOn", "."},
      {"\x1bOk", "+"},
      {"\x1bOm", "-"},
      {"\x1bOj", "*"},
      {"\x1bOo", "/"},
  });
}

TEST(KeyDecoder, ControlBytesAndCharacters) {
  check({
      {"\x7f", "<bs>"},
      {"\b", "<bs>"},
      {"\r", "<enter>"},
      {"\t", "<tab>"},
      {"\x03", "<ctrl-c>"},
      {"\x1e", "<0x1e>"},
      {"\x1f", "<0x1f>"},
      {"\x1d", "<0x1d>"},
      {"\x1c", "<0x1c>"},
      {"\n", "<0x0a>"},
      {"\x01", "<0x01>"},
      {"\x12", "<0x12>"},
      {"a1 ~", "a1<space>~"},
      {"<>", "<lt>>"},
  });
  EXPECT_EQ(decode({std::string(1, '\0')}), "<ctrl-2>");
}

TEST(KeyDecoder, TheTerminalsEraseCharacterIsBackspace) {
  EXPECT_EQ(decode({"\x17"}, 0x17), "<bs>");
  EXPECT_EQ(decode({"\x17"}), "<0x17>");
  EXPECT_EQ(decode({"\x7f\b"}, 0x17), "<bs><bs>");
  // A printable erase character stays a character.
  EXPECT_EQ(decode({"#"}, '#'), "#");
}

TEST(KeyDecoder, ALoneEscIsToldFromASequenceByTheWait) {
  EXPECT_EQ(decode({"\x1b"}), "<esc>");
  EXPECT_EQ(decode({"\x1b", "x"}), "<esc>x");
  EXPECT_EQ(decode({"\x1b", "\x1b"}), "<esc><esc>");
  EXPECT_EQ(decode({"12\x1b", "34"}), "12<esc>34");
  EXPECT_EQ(decode({"\x1b["}), "<alt-[>");
  EXPECT_EQ(decode({"\x1bO"}), "<alt-O>");
  EXPECT_EQ(decode({"\x1b\x1b"}), "<alt-other>");
  EXPECT_EQ(decode({"\x1b[1;5", "D"}), "D");  // the open sequence is dropped whole
  EXPECT_EQ(decode({"\x1b[[", "A"}), "A");
}

TEST(KeyDecoder, SplitReadsInsideASequence) {
  KeyDecoder decoder;
  const std::string bytes = "\x1b[1;5D";
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    EXPECT_EQ(decoder.feed(static_cast<std::uint8_t>(bytes[i])).count, 0u);
    EXPECT_TRUE(decoder.pending()) << "after byte " << i;
  }
  const DecodedKeys last = decoder.feed('D');
  ASSERT_EQ(last.count, 1u);
  EXPECT_EQ(last.keys[0], Key::ctrl_left);
  EXPECT_FALSE(decoder.pending());
  // Split at every place: the decoder holds a sequence open exactly while the cut lies inside
  // one, and when the rest comes within the wait the keys are the same.
  const std::string stream = "a\x1b[3~b\x1bOPc\x1b[1;5C\xc3\xa9";
  struct Span {
    std::size_t first, length;
  };
  const Span sequences[] = {{1, 4}, {6, 3}, {10, 6}, {16, 2}};
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    KeyDecoder split;
    std::string names;
    for (std::size_t i = 0; i < stream.size(); ++i) {
      if (i == cut) {
        bool inside = false;
        for (const Span& span : sequences)
          inside |= cut > span.first && cut < span.first + span.length;
        EXPECT_EQ(split.pending(), inside) << "cut at " << cut;
      }
      for (const Key key : split.feed(static_cast<std::uint8_t>(stream[i]))) names += key_name(key);
    }
    EXPECT_EQ(names, "a<del>b<f1>c<ctrl-right><0x82>") << "cut at " << cut;
  }
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  check({
      {"\x1b[200~a", "a"},
      {"\x1b[?1;2cb", "b"},
      {"\x1b[1;5;7Dc", "c"},
      {"\x1b[99~d", "d"},
      // The numbers between the keys' numbers, and none at all.
      {"\x1b[~p", "p"},
      {"\x1b[9~q", "q"},
      {"\x1b[10~r", "r"},
      {"\x1b[16~s", "s"},
      {"\x1b[22~t", "t"},
      {"\x1b[27~u", "u"},
      {"\x1b[30~v", "v"},
      {"\x1b[35~w", "w"},
      {"\x1b[0~x", "x"},
      {"\x1b[<0;1;2Me", "e"},
      {"\x1b[If", "f"},
      {"\x1b[27;5;9~g", "g"},
      {"\x1bOzh", "h"},
      {"\x1b[[Zi", "i"},
      {"\x1b[Ej", "j"},
      {"\x1b[2;5Dk", "k"},
      {"\x1b[ qm", "m"},
      {"\x1b[1;5u", ""},
      {"\x1b[12345678901234567890~n", "n"},
      {"\x1b[;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;Ao", "o"},
      {"\x1bO;;;;;;;;;;;;;;;;;;;;Py", "y"},
      // A control character breaks a sequence off and counts on its own.
      {"\x1b[1\r", "<enter>"},
      {"\x1b[\x1b[A", "<up>"},
      {"\x1bO\x7f", "<bs>"},
      {"\x1b[[\x03", "<ctrl-c>"},
      // After Esc alone too, Alt-Enter and Alt-Backspace apart: Esc and then Ctrl-C within the
      // escape wait are the Esc key and the break, not an Alt-Ctrl-C that nothing takes.
      {"\x1b\x03", "<esc><ctrl-c>"},
      {"\x1b\t", "<esc><tab>"},
      {"\x1b\n", "<esc><0x0a>"},
      {"\x1b\x14", "<esc><0x14>"},
      {"\x1b\x1b\x03", "<alt-other><ctrl-c>"},
      {"\x1bO\x03", "<ctrl-c>"},
  });
}

TEST(KeyDecoder, Utf8IntoThePcCharacterSet) {
  check({
      {"\xc3\xa9", "<0x82>"},         // e acute
      {"\xc3\xbc", "<0x81>"},         // u umlaut
      {"\xe2\x96\x91", "<0xb0>"},     // light shade
      {"\xc2\xa0", "<0xff>"},         // no-break space
      {"\xe2\x8c\x82", "<0x7f>"},     // the house symbol is character 127, not Backspace
      {"\xe2\x98\xba", "<0x01>"},     // a kept control code's symbol is that character
      {"\xe2\x99\xaa", "<refused>"},  // the symbol of 13 must not act as Enter
      {"\xe2\x97\x98", "<refused>"},  // nor that of 8 as Backspace
      {"\xe2\x82\xac", "<refused>"},  // euro sign: not in the set
      {"\xf0\x9f\x98\x80", "<refused>"},
      {"\xff", "<refused>"},
      {"\x80", "<refused>"},
      {"\xc3"
       "a",
       "<refused>a"},
      {"\xc0\xaf", "<refused><refused>"},
      {"\xe0\x80\x80", "<refused><refused><refused>"},  // overlong
      {"\xed\xa0\x80", "<refused><refused><refused>"},  // surrogate
      {"\xf4\x90\x80\x80", "<refused><refused><refused><refused>"},
      {"\xe2\x96\x1b[A", "<refused><up>"},
  });
  EXPECT_EQ(decode({"\xc3"}), "<refused>");
  EXPECT_EQ(decode({"\xe2\x96", "\x91"}), "<refused><refused>");
}

// The edges of UTF-8: the first and last lead byte of each length, alone and followed by the
// lowest and highest continuation byte they take, and the overlong, surrogate and out-of-range
// forms next to them. One character not in the PC set is one refused key; a broken form is a
// refused key for what was read, then each byte that broke it off on its own.
TEST(KeyDecoder, Utf8LeadAndContinuationBoundaries) {
  check({
      {"\xc2\x80", "<refused>"},           // U+0080: valid, no PC code
      {"\xc2\xa3", "<0x9c>"},              // pound sign
      {"\xc2\xbf", "<0xa8>"},              // inverted question mark
      {"\xc2\x7f", "<refused><bs>"},       // no continuation
      {"\xc2\xc0", "<refused><refused>"},  // C0 starts nothing
      {"\xc1\xbf", "<refused><refused>"},  // overlong two bytes
      {"\xdf\xbf", "<refused>"},           // U+07FF
      {"\xdf"
       "a",
       "<refused>a"},
      {"\xe0\xa0\x80", "<refused>"},                    // U+0800
      {"\xe0\x9f\xbf", "<refused><refused><refused>"},  // overlong three bytes
      {"\xe2\x94\x80", "<0xc4>"},                       // box drawing, light horizontal
      {"\xed\x9f\xbf", "<refused>"},                    // U+D7FF, below the surrogates
      {"\xef\xbf\xbf", "<refused>"},                    // U+FFFF
      {"\xef\xbf"
       "a",
       "<refused>a"},
      {"\xf0\x90\x80\x80", "<refused>"},                             // U+10000
      {"\xf0\x8f\xbf\xbf", "<refused><refused><refused><refused>"},  // overlong four bytes
      {"\xf4\x8f\xbf\xbf", "<refused>"},                             // U+10FFFF
      {"\xf4\x90"
       "a",
       "<refused><refused>a"},             // beyond U+10FFFF
      {"\xf5\x80", "<refused><refused>"},  // F5 starts nothing
      {"\xf0\x90\x80"
       "a",
       "<refused>a"},  // cut short
  });
  for (const char* lead : {"\xc2", "\xdf", "\xe0", "\xef", "\xf0", "\xf4"}) {
    EXPECT_EQ(decode({lead}), "<refused>") << "alone, the wait ran out";
    EXPECT_EQ(decode({std::string(lead) + "\r"}), "<refused><enter>") << "then Enter";
  }
}

// Replies a terminal sends unasked (a private report, a device attribute) are no keys.
TEST(KeyDecoder, RepliesAndReportsAreDroppedWhole) {
  check({
      {"\x1b[?2~z", "z"},
      {"\x1b[>1;2Rz", "z"},
      {"\x1b[=1;2cz", "z"},
      {"\x1b[[\rz", "<enter>z"},  // a control byte breaks off the Linux console's "CSI ["
      {"\x1b[[\x1b[Az", "<up>z"},
  });
}

// What a mode an earlier program left on makes the terminal send: X10 mouse reports, and the
// control strings (OSC replies, DCS replies, APC, PM and SOS strings), each dropped whole, long
// or split as it may come.
TEST(KeyDecoder, MouseReportsAndControlStringsAreDroppedWhole) {
  check({
      {"\x1b[M !!z", "z"},                         // a press at the top left
      {"\x1b[M#\xff\xffz", "z"},                   // far right and down
      {"\x1b[M\x1b[Az", "<up>z"},                  // bytes of 32 and up only
      {"\x1b]11;rgb:0000/0000/0000\x1b\\z", "z"},  // OSC ended by ST
      {"\x1b]0;a title \xc3\xa9\x07z", "z"},       // and by BEL
      {"\x1bP1$r0;1m\x1b\\z", "z"},                // DCS
      {"\x1bP>|xterm(390)\x1b\\z", "z"},
      {"\x1b_Gi=1;OK\x1b\\z", "z"},            // APC
      {"\x1b^a private message\x1b\\z", "z"},  // PM
      {"\x1bXa string\x1b\\z", "z"},           // SOS
      {"\x1bP\x07z", "<0x07>z"},               // BEL ends no string but OSC
      {"\x1b]11;rgb\x03z", "<ctrl-c>z"},       // a control breaks a string off
      {"\x1b]11;rgb\x1b[Az", "<up>z"},         // so does Esc and a key
  });
  EXPECT_EQ(decode({"\x1b]11;rgb\x1b\x1bz"}), decode({"\x1b\x1bz"}))
      << "the Esc that broke the string off begins the key";
  EXPECT_EQ(decode({"\x1b]11;rgb:00", "00/0000/0000\x1b\\z"}), "00/0000/0000<alt-\\>z")
      << "a wait that runs out inside the string drops what came of it";
  EXPECT_EQ(decode({"\x1b]11;rgb:00", "z"}), "z");
  EXPECT_EQ(decode({"\x1b[M", "z"}), "z");
  EXPECT_EQ(decode({"\x1b]"}), "<alt-]>") << "Esc and an opener alone stay Alt with that key";
  EXPECT_EQ(decode({"\x1bP"}), "<alt-P>");
  std::string long_reply = "\x1b]52;c;";
  for (int i = 0; i < 100'000; ++i) long_reply += "QUJD";
  EXPECT_EQ(decode({long_reply + "\x07z"}), "z");
}

// A codeset of one byte per character, as the console makes it from the locale: part of
// ISO-8859-1 here.
console::KeyboardCodeset latin1_part() {
  console::KeyboardCodeset set;
  set.utf8 = false;
  set.codes[0xE9 - 0x80] = 0x82;  // e acute
  set.codes[0xFC - 0x80] = 0x81;  // u umlaut
  set.codes[0xA0 - 0x80] = 0xFF;  // no-break space
  set.codes[0xB6 - 0x80] = 0x14;  // the pilcrow: the symbol of 20, Ctrl-T
  set.codes[0xA7 - 0x80] = 0x15;  // the section sign: the symbol of 21, Ctrl-U
  return set;
}

TEST(KeyDecoder, OneByteCodesetIntoThePcCharacterSet) {
  const console::KeyboardCodeset set = latin1_part();
  struct OneByte {
    std::vector<std::string> segments;
    const char* keys;
  };
  const std::vector<OneByte> cases = {
      {{"\xe9"}, "<0x82>"},
      {{"1\xfc"
        "2"},
       "1<0x81>2"},
      {{"\xa0"}, "<0xff>"},
      {{"\xb6"}, "<refused>"},               // must not act as Ctrl-T
      {{"\xa7"}, "<refused>"},               // nor as Ctrl-U
      {{"\xfe"}, "<refused>"},               // thorn: not in the PC set
      {{"\x80"}, "<refused>"},               // a C1 control
      {{"\xc3\xa9"}, "<refused><refused>"},  // UTF-8 is two characters here, none in the set
      {{"\x1b\xe9"}, "<alt-other>"},
      {{"\x1b[\xe9"}, "<0x82>"},  // breaks the sequence off and counts on its own
      {{"\xe9\x1b[A"}, "<0x82><up>"},
      {{"\xe9", "\xe9"}, "<0x82><0x82>"},  // no sequence stays open after the byte
  };
  for (const OneByte& c : cases) {
    EXPECT_EQ(decode(c.segments, 127, set), c.keys) << ::testing::PrintToString(c.segments);
  }
  // In ASCII every byte from 128 on is refused, on its own.
  console::KeyboardCodeset ascii;
  ascii.utf8 = false;
  EXPECT_EQ(decode({"\xc3\xa9"}, 127, ascii), "<refused><refused>");
  EXPECT_EQ(decode({"a\xff"
                    "b"},
                   127, ascii),
            "a<refused>b");
}

}  // namespace
}  // namespace quarvel::dialogue::detail
