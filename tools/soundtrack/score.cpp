/*
 * Compiles a plain-text score into a Module, throwing ScoreError with the score line on any
 * mistake. Parsing happens once, in the Compiler constructor: each unindented line is a directive,
 * and the indented lines under a phrase or pattern add its tokens or lanes. Directives are
 * resolved as they are read, so instruments must come before the phrases that use them, phrases
 * before the lanes that name them, and a "from" base pattern before its copy. Build then expands
 * each order entry into its own Pattern. Whole-song passes follow: tying legato notes, releasing
 * looped notes at rests, writing sync and level effects, and finally merging identical patterns.
 */
#include "score.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "synth.h"

namespace soundtrack {

namespace {

// A chord parsed from a name such as "Am7/G". Tones are semitones above the root, and minor is set
// only when the second tone is 3 (m, m7, madd9, m6).
struct Chord {
    int root = 0;              // pitch class, C = 0
    int bass = 0;              // pitch class under a slash, else the root
    std::vector<int> tones;    // semitones above the root, starting with 0
    bool minor = false;
};

// One word of a phrase. Its first character picks the kind, and optional suffixes follow: "v" with
// a volume, ":" with an effect letter and two hex digits, "@" with an instrument name.
struct Token {
    enum class Kind { Empty, KeyOff, Default, Note, Degree, ChordVoice, Arpeggio, ArpeggioHold } kind = Kind::Empty;
    // For Note, the pitch class plus twelve per octave, so "A-4" is 9 + 48 = 57; Place adds one
    // when writing the XM note.
    int value = 0;        // note pitch (C-0 = 0) or degree number
    int volume = -1;      // 0..64, or -1 for none
    int effect = -1, param = 0;
    int instrument = 0;   // override, 0 = the phrase's
};

// A named run of tokens, each token taking step rows; legato is applied later by TieLegatoNotes,
// not when placing.
struct Phrase {
    int instrument = 0;   // XM instrument number
    int step = 1;         // rows per token
    int octave = 4;       // for chord-relative tokens
    bool legato = false;  // a note changes the pitch of the held one instead of striking anew
    std::vector<Token> tokens;
    int line = 0;
};

// One word of a lane: either a rest "_n" of n rows, or a phrase name with suffixes in the order
// "lead-12*2%48@pad>". AddLane strips them from the right: overrun mark, instrument, volume,
// repeat and transpose.
struct Item {
    std::string phrase;   // empty for a rest
    int transpose = 0;
    int repeat = 1;
    int rest = 0;
    int volume = -1;      // scales the phrase's volumes (64 = as written), -1 = as written
    bool mayOverrun = false;  // notes past the pattern's end are dropped (echoes, offsets) and a key-off ends it
    int instrument = 0;       // plays the phrase on another instrument, 0 = the phrase's
};

// What a "pattern" directive describes before expansion; the chords are spread evenly over the
// rows by ChordAt.
struct PatternPlan {
    int rows = 64;
    int level = -1;  // the song's global volume while it plays, 0..64, or -1 for full
    std::vector<std::string> chords;                    // "." continues the previous one
    std::map<int, std::vector<Item>> lanes;             // channel index -> items
    std::map<int, int> laneLines;                       // channel index -> score line
    // Keyed by the group's first channel, which alone carries the lane's items; TakeTurns deals
    // its notes out across the group.
    std::map<int, std::vector<int>> turns;              // first channel -> the group its notes take turns on
    int line = 0;
};

// From "sync scene order row": the scene goes into the param of a sync effect at that order entry
// and row of the sync channel.
struct Sync {
    int scene, order, row, line;
};

// Options from a "channel" directive, and its position in the channel list is the XM channel
// index.
struct Channel {
    std::string name;
    int voice = 1;     // which tone of the chord a "c" token plays
    int panning = -1;  // 0..255 set with every note, or -1 for the sample's own
    int otherPanning = -1;  // when set, every other note of a pattern takes this panning instead
    bool takesTurns = false;  // in a group lane, plays every other note instead of all of them
};

// Line 0 stands for the score as a whole.
[[noreturn]] void Fail(int line, const std::string& message) {
    // A line of 0 gives the bare "score:" prefix.
    throw ScoreError(line > 0 ? "score line " + std::to_string(line) + ": " + message : "score: " + message);
}

// The whole word must be a number: "12x" is rejected by the length check, and words std::stoi
// cannot read or that overflow int are caught and reported the same way.
int ParseInt(const std::string& text, int line) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    Fail(line, "not a number: " + text);
}

// A comment starts with '#' at the line start or after a blank; a '#' inside
// a word is a sharp (F#4, C#m).
std::size_t CommentStart(const std::string& line) {
    // Example: in "C#m # minor" the first '#' follows 'C' and stays, while the second follows a
    // blank and starts the comment at index 4.
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) return i;
    return line.size();
}

// A lone "|" is dropped, so it can separate groups of words without being read as a token or item.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        if (w != "|") words.push_back(w);
    return words;
}

// Indexed by letter - 'A', so callers check for A..G first.
int PitchClass(char letter) {
    static const int classes[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    return classes[letter - 'A'];
}

// Trace of "Bb7/D": root B = 11, 'b' lowers it to 10; the quality "7/D" gives bass D = 2 and
// quality "7", hence tones {0, 4, 7, 10} and minor false. Adding 12 before the modulo keeps "Cb"
// at 11 rather than -1.
Chord ParseChord(const std::string& name, int line) {
    if (name.empty() || name[0] < 'A' || name[0] > 'G') Fail(line, "bad chord: " + name);
    Chord chord;
    std::size_t at = 1;
    chord.root = PitchClass(name[0]);
    if (at < name.size() && (name[at] == '#' || name[at] == 'b')) chord.root += name[at++] == '#' ? 1 : -1;
    chord.root = (chord.root + 12) % 12;
    std::string quality = name.substr(at);
    chord.bass = chord.root;
    if (const auto slash = quality.find('/'); slash != std::string::npos) {
        const std::string bass = quality.substr(slash + 1);
        if (bass.empty() || bass[0] < 'A' || bass[0] > 'G') Fail(line, "bad slash bass: " + name);
        chord.bass = PitchClass(bass[0]);
        if (bass.size() > 1) chord.bass += bass[1] == '#' ? 1 : -1;
        chord.bass = (chord.bass + 12) % 12;
        quality = quality.substr(0, slash);
    }
    // The first tone is always 0, so tones[1] and tones[2] exist for every quality, as
    // DegreeOffset and the arpeggio code rely on.
    static const std::map<std::string, std::vector<int>> qualities = {
        {"", {0, 4, 7}},        {"m", {0, 3, 7}},       {"7", {0, 4, 7, 10}}, {"m7", {0, 3, 7, 10}},
        {"maj7", {0, 4, 7, 11}}, {"sus2", {0, 2, 7}},   {"sus4", {0, 5, 7}},  {"add9", {0, 4, 7, 14}},
        {"madd9", {0, 3, 7, 14}}, {"6", {0, 4, 7, 9}},  {"m6", {0, 3, 7, 9}},
    };
    const auto found = qualities.find(quality);
    if (found == qualities.end()) Fail(line, "unknown chord quality: " + name);
    chord.tones = found->second;
    chord.minor = chord.tones[1] == 3;
    return chord;
}

// Semitones above the chord root for a degree token (1 root, 3 third, 5 fifth, 8 octave...).
int DegreeOffset(const Chord& chord, int degree, int line) {
    const int third = chord.tones[1] <= 5 ? chord.tones[1] : 4;
    const int seventh = chord.tones.size() > 3 && chord.tones[3] < 12 ? chord.tones[3] : 10;
    switch (degree) {
        case 1: return 0;
        case 2: return 2;
        case 3: return third;
        case 4: return 5;
        case 5: return 7;
        case 6: return chord.minor ? 8 : 9;
        case 7: return seventh;
        case 8: return 12;
        case 9: return 14;
        case 10: return 12 + third;
        case 12: return 19;
        case 15: return 24;
        default: Fail(line, "unknown degree " + std::to_string(degree));
    }
}

// Close voicing of the chord around the octave's E; voice 1 is the lowest.
int VoicePitch(const Chord& chord, int octave, int voice) {
    std::vector<int> classes;
    for (std::size_t i = 0; i < chord.tones.size(); ++i) {
        if (chord.tones.size() > 3 && i == 2) continue;  // four tones, three voices: drop the fifth
        classes.push_back((chord.root + chord.tones[i]) % 12);
    }
    const int centre = octave * 12 + 4;
    std::vector<int> pitches;
    for (int pc : classes) {
        // The double modulo keeps the result in 0..11 even when pc is below centre - 5.
        int p = centre - 5 + ((pc - (centre - 5)) % 12 + 12) % 12;
        pitches.push_back(p);
    }
    std::sort(pitches.begin(), pitches.end());
    // A semitone between neighbouring voices (E under F in Fmaj7) rubs in a
    // close low voicing: the lower of the two goes up an octave, a major
    // seventh above instead of a minor second below.
    for (bool moved = true; moved;) {
        moved = false;
        for (std::size_t i = 0; i + 1 < pitches.size() && !moved; ++i) {
            if (pitches[i + 1] - pitches[i] != 1) continue;
            pitches[i] += 12;
            std::sort(pitches.begin(), pitches.end());
            moved = true;
        }
    }
    // Voices past the number of tones repeat the voicing an octave up: with three pitches, voice 4
    // is pitches[0] + 12.
    const int n = static_cast<int>(pitches.size());
    const int k = voice - 1;
    return pitches[k % n] + 12 * (k / n);
}

// Digits map to 0..9 and capitals to 10..35, so 'F' is effect 15.
int EffectNumber(char c, int line) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    Fail(line, std::string("bad effect letter ") + c);
}

// Example "C#3v40:A08@pad": the note is C#3 = 1 + 36 = 37, then volume 40, effect A = 10 with
// param 0x08, and the instrument numbered for "pad". Callers pass non-empty words, since text[0]
// is read unchecked.
Token ParseToken(const std::string& text, const std::map<std::string, int>& instruments, int line) {
    Token token;
    std::size_t at = 0;
    auto isNoteName = [&](std::size_t i) {
        return i + 2 < text.size() && text[i] >= 'A' && text[i] <= 'G' && (text[i + 1] == '-' || text[i + 1] == '#') &&
               std::isdigit(static_cast<unsigned char>(text[i + 2]));
    };
    // A note name needs at least three characters, such as "C-4" or "F#2"; a '-' means natural.
    const char head = text[0];
    if (head == '.') {
        at = 1;
    } else if (head == '^') {
        token.kind = Token::Kind::KeyOff;
        at = 1;
    } else if (head == 'x') {
        token.kind = Token::Kind::Default;
        at = 1;
    } else if (head == 'c') {
        token.kind = Token::Kind::ChordVoice;
        at = 1;
    } else if (head == 'a') {
        token.kind = Token::Kind::Arpeggio;
        at = 1;
    } else if (head == '~') {
        token.kind = Token::Kind::ArpeggioHold;
        at = 1;
    } else if (isNoteName(0)) {
        token.kind = Token::Kind::Note;
        token.value = PitchClass(text[0]) + (text[1] == '#' ? 1 : 0) + 12 * (text[2] - '0');
        at = 3;
    } else if (std::isdigit(static_cast<unsigned char>(head))) {
        token.kind = Token::Kind::Degree;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        token.value = ParseInt(text.substr(0, at), line);
    } else {
        Fail(line, "bad token: " + text);
    }
    // Each suffix's value runs up to the next 'v', ':' or '@', so suffixes may come in any order
    // and repeat, with later ones winning.
    while (at < text.size()) {
        const char kind = text[at++];
        std::size_t end = at;
        while (end < text.size() && text[end] != 'v' && text[end] != ':' && text[end] != '@') ++end;
        const std::string value = text.substr(at, end - at);
        if (kind == 'v') {
            token.volume = ParseInt(value, line);
            if (token.volume < 0 || token.volume > 64) Fail(line, "volume out of range in " + text);
        } else if (kind == ':') {
            // Exactly three characters: the effect letter or digit, then two hex digits, so the
            // param is 0..255.
            if (value.size() != 3 || !std::isxdigit(static_cast<unsigned char>(value[1])) ||
                !std::isxdigit(static_cast<unsigned char>(value[2])))
                Fail(line, "effect needs a letter and two hex digits: " + text);
            token.effect = EffectNumber(value[0], line);
            token.param = static_cast<int>(std::stoul(value.substr(1), nullptr, 16));
        } else if (kind == '@') {
            const auto found = instruments.find(value);
            if (found == instruments.end()) Fail(line, "unknown instrument in " + text);
            token.instrument = found->second;
        } else {
            Fail(line, "bad token: " + text);
        }
        at = end;
    }
    return token;
}

// Parse runs in the constructor, and Build is const over the parsed state, so a Compiler can build
// once the text has been parsed without error.
class Compiler {
  public:
    explicit Compiler(const std::string& text) { Parse(text); }

    // The post-passes run in a fixed order. Sync effects are written before SetLevels so the level
    // command's search for a free effect column on row 0 sees them. Merging comes last, so two
    // order entries of the same plan stay separate if syncs or levels made them differ.
    Module Build() const {
        Module module;
        module.name = title_;
        module.channels = static_cast<int>(channels_.size());
        if (module.channels % 2 == 1) Fail(0, "the channel count must be even");
        module.speed = speed_;
        module.bpm = bpm_;
        module.restart = restart_;
        // Instruments are numbered from 1 in declaration order, so module.instruments[n - 1] is
        // instrument n, as EndHeldNotesAtRests expects.
        for (const std::string& name : instrumentNames_) module.instruments.push_back(MakeInstrument(name));

        // Parallel to perOrder: each order entry gets its own expansion and flag arrays, even when
        // a pattern name repeats.
        std::vector<Pattern> perOrder;
        std::vector<std::vector<bool>> legato;  // per order, row-major like the cells
        std::vector<std::vector<bool>> rests;   // per order: where a lane falls silent
        for (const auto& [name, line] : order_) {
            const auto plan = plans_.find(name);
            if (plan == plans_.end()) Fail(line, "unknown pattern " + name);
            // emplace_back returns the new element, so Expand fills the legato and rest flags in
            // place.
            perOrder.push_back(Expand(plan->second, legato.emplace_back(), rests.emplace_back()));
        }
        if (perOrder.empty()) Fail(0, "the order list is empty");
        // These passes walk the whole order list per channel, so a note held across a pattern end
        // is still tied or released.
        TieLegatoNotes(perOrder, legato);
        EndHeldNotesAtRests(perOrder, rests, module.instruments);
        if (restart_ < 0 || restart_ >= static_cast<int>(perOrder.size())) Fail(0, "restart position out of the order list");
        for (const Sync& sync : syncs_) {
            if (sync.order < 0 || sync.order >= static_cast<int>(perOrder.size())) Fail(sync.line, "sync order out of range");
            Pattern& pattern = perOrder[static_cast<std::size_t>(sync.order)];
            if (sync.row < 0 || sync.row >= pattern.rows) Fail(sync.line, "sync row out of range");
            if (sync.scene < 0 || sync.scene > 255) Fail(sync.line, "sync parameter out of range");
            // Replaces whatever effect that cell already had.
            Cell& cell = pattern.At(sync.row, syncChannel_);
            cell.effect = EffectSync;
            cell.param = static_cast<std::uint8_t>(sync.scene);
        }
        SetLevels(perOrder);
        // Identical patterns are stored once.
        for (Pattern& pattern : perOrder) {
            // Linear search for an equal pattern: orders A B A give patterns [A, B] and order
            // bytes 0 1 0. The index must fit in a byte.
            std::size_t index = 0;
            while (index < module.patterns.size() &&
                   !(module.patterns[index].rows == pattern.rows && module.patterns[index].cells == pattern.cells))
                ++index;
            if (index == module.patterns.size()) module.patterns.push_back(std::move(pattern));
            if (index > 255) Fail(0, "more than 256 different patterns");
            module.orders.push_back(static_cast<std::uint8_t>(index));
        }
        return module;
    }

  private:
    std::string title_ = "untitled";
    // Defaults used when the score omits the directive.
    int speed_ = 6, bpm_ = 125, defaultRows_ = 64, restart_ = 0;
    std::vector<std::string> instrumentNames_;
    // Instrument name to its 1-based number; redeclaring a name points it at the newer number.
    std::map<std::string, int> instruments_;
    std::vector<Channel> channels_;
    // Index of the channel named "sync", or -1; if several share that name, the last declared
    // wins.
    int syncChannel_ = -1;
    std::map<std::string, Phrase> phrases_;
    std::map<std::string, PatternPlan> plans_;
    std::vector<std::pair<std::string, int>> order_;
    std::vector<Sync> syncs_;

    // Linear search returning the first channel with that exact name.
    int ChannelIndex(const std::string& name) const {
        for (std::size_t i = 0; i < channels_.size(); ++i)
            if (channels_[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // A lane name is one channel, or a group: every channel named prefix + digits.
    std::vector<int> LaneChannels(const std::string& name, int line) const {
        if (const int index = ChannelIndex(name); index >= 0) return {index};
        std::vector<int> group;
        for (std::size_t i = 0; i < channels_.size(); ++i) {
            const std::string& c = channels_[i].name;
            if (c.size() > name.size() && c.compare(0, name.size(), name) == 0 &&
                std::all_of(c.begin() + static_cast<long>(name.size()), c.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }))
                group.push_back(static_cast<int>(i));
        }
        if (group.empty()) Fail(line, "unknown channel " + name);
        return group;
    }

    // Lines without words are skipped and leave the open phrase or pattern open, so blank or
    // comment lines may sit inside a block.
    void Parse(const std::string& text) {
        std::istringstream in(text);
        std::string raw;
        int lineNumber = 0;
        Phrase* phrase = nullptr;
        PatternPlan* plan = nullptr;
        while (std::getline(in, raw)) {
            ++lineNumber;
            const std::string content = raw.substr(0, CommentStart(raw));
            const std::vector<std::string> words = Words(content);
            if (words.empty()) continue;
            // Safe to read content[0], since non-empty words imply non-empty content.
            const bool indented = std::isspace(static_cast<unsigned char>(content[0]));
            if (indented) {
                if (phrase) {
                    for (const std::string& w : words) phrase->tokens.push_back(ParseToken(w, instruments_, lineNumber));
                } else if (plan) {
                    AddLane(*plan, words, lineNumber);
                } else {
                    Fail(lineNumber, "indented line outside a phrase or pattern");
                }
                continue;
            }
            // Any unindented line closes the open block, so a later indented line must follow a
            // new phrase or pattern.
            phrase = nullptr;
            plan = nullptr;
            const std::string& key = words[0];
            auto need = [&](std::size_t count) {
                if (words.size() < count) Fail(lineNumber, key + " needs more words");
            };
            if (key == "title") {
                need(2);
                // Keeps everything after "title" and one separator character, inner spaces
                // included, with trailing blanks trimmed.
                title_ = content.substr(content.find("title") + 6);
                while (!title_.empty() && std::isspace(static_cast<unsigned char>(title_.back()))) title_.pop_back();
            } else if (key == "speed") {
                need(2);
                speed_ = ParseInt(words[1], lineNumber);
            } else if (key == "bpm") {
                need(2);
                bpm_ = ParseInt(words[1], lineNumber);
            } else if (key == "restart") {
                need(2);
                restart_ = ParseInt(words[1], lineNumber);
            } else if (key == "rows") {
                need(2);
                defaultRows_ = ParseInt(words[1], lineNumber);
            } else if (key == "instruments") {
                for (std::size_t i = 1; i < words.size(); ++i) {
                    // The built instrument is discarded here; Build makes it again.
                    MakeInstrument(words[i]);  // fails early on an unknown name
                    instrumentNames_.push_back(words[i]);
                    instruments_[words[i]] = static_cast<int>(instrumentNames_.size());
                }
            } else if (key == "channel") {
                need(2);
                Channel channel{words[1]};
                // Options are name/value pairs except the "turns" flag, where --i makes the loop's
                // += 2 advance by only one word.
                for (std::size_t i = 2; i < words.size(); i += 2) {
                    if (words[i] == "turns") {
                        channel.takesTurns = true;
                        --i;
                        continue;
                    }
                    if (i + 1 == words.size()) Fail(lineNumber, words[i] + " needs a value");
                    if (words[i] == "voice") {
                        channel.voice = ParseInt(words[i + 1], lineNumber);
                    } else if (words[i] == "pan") {
                        const std::string& value = words[i + 1];
                        const auto slash = value.find('/');
                        // "pan 64/192" sets 64 as the panning and 192 as the alternate; without a
                        // slash substr takes the whole word.
                        channel.panning = ParseInt(value.substr(0, slash), lineNumber);
                        if (slash != std::string::npos) channel.otherPanning = ParseInt(value.substr(slash + 1), lineNumber);
                        if (channel.panning < 0 || channel.panning > 255 || channel.otherPanning > 255)
                            Fail(lineNumber, "pan out of range 0..255");
                    } else {
                        Fail(lineNumber, "unknown channel option " + words[i]);
                    }
                }
                // The voice indexes the chord's tones from the lowest.
                if (channel.voice < 1) Fail(lineNumber, "voice must be at least 1");
                if (channel.name == "sync") syncChannel_ = static_cast<int>(channels_.size());
                channels_.push_back(channel);
            } else if (key == "phrase") {
                need(3);
                // Redefining a phrase name replaces the earlier phrase entirely.
                Phrase& p = phrases_[words[1]];
                p = Phrase{};
                p.line = lineNumber;
                const auto found = instruments_.find(words[2]);
                if (found == instruments_.end()) Fail(lineNumber, "unknown instrument " + words[2]);
                p.instrument = found->second;
                for (std::size_t i = 3; i < words.size(); ++i) {
                    if (words[i] == "legato") {
                        p.legato = true;
                        continue;
                    }
                    if (i + 1 == words.size()) Fail(lineNumber, words[i] + " needs a value");
                    if (words[i] == "step") p.step = ParseInt(words[i + 1], lineNumber);
                    else if (words[i] == "oct") p.octave = ParseInt(words[i + 1], lineNumber);
                    else Fail(lineNumber, "unknown phrase option " + words[i]);
                    // Skips the option's value.
                    ++i;
                }
                if (p.step < 1) Fail(lineNumber, "step must be at least 1");
                // Pointers into std::map stay valid as other entries are added, so the tokens on
                // following lines reach this phrase.
                phrase = &p;
            } else if (key == "pattern") {
                need(2);
                // Options apply left to right. "from" copies the base's lanes, chords and level
                // but keeps the rows already chosen: if the base had 32 rows, "pattern b from a"
                // still gets the default rows unless "rows" is given.
                PatternPlan fresh;
                fresh.rows = defaultRows_;
                fresh.line = lineNumber;
                for (std::size_t i = 2; i + 1 < words.size(); i += 2) {
                    if (words[i] == "rows") {
                        fresh.rows = ParseInt(words[i + 1], lineNumber);
                    } else if (words[i] == "level") {
                        fresh.level = ParseInt(words[i + 1], lineNumber);
                        if (fresh.level < 0 || fresh.level > 64) Fail(lineNumber, "level out of range 0..64");
                    } else if (words[i] == "from") {
                        const auto base = plans_.find(words[i + 1]);
                        if (base == plans_.end()) Fail(lineNumber, "unknown base pattern " + words[i + 1]);
                        const int rows = fresh.rows;
                        const int level = fresh.level;
                        fresh = base->second;
                        fresh.rows = rows;
                        if (level >= 0) fresh.level = level;
                        fresh.line = lineNumber;
                    } else {
                        Fail(lineNumber, "unknown pattern option " + words[i]);
                    }
                }
                // Redefining a pattern name replaces it; plan then points at the stored copy for
                // the lanes that follow.
                plans_[words[1]] = fresh;
                plan = &plans_[words[1]];
            } else if (key == "order") {
                // Order lines add to the list, so the order may span several lines.
                for (std::size_t i = 1; i < words.size(); ++i) order_.emplace_back(words[i], lineNumber);
            } else if (key == "sync") {
                need(4);
                syncs_.push_back({ParseInt(words[1], lineNumber), ParseInt(words[2], lineNumber), ParseInt(words[3], lineNumber), lineNumber});
            } else {
                Fail(lineNumber, "unknown directive " + key);
            }
        }
        // Checked only at the end, as the sync channel may be declared after the sync lines.
        if (!syncs_.empty() && syncChannel_ < 0) Fail(0, "sync rows need a channel named sync");
    }

    // A "chords" line replaces the plan's chords, checking each name now so a bad chord is
    // reported on its own line. Any other line names a lane and lists its items.
    void AddLane(PatternPlan& plan, const std::vector<std::string>& words, int line) {
        if (words[0] == "chords") {
            plan.chords.assign(words.begin() + 1, words.end());
            for (const std::string& c : plan.chords)
                if (c != ".") ParseChord(c, line);
            return;
        }
        std::vector<Item> items;
        for (std::size_t i = 1; i < words.size(); ++i) {
            const std::string& w = words[i];
            Item item;
            // "_8" is a rest of eight rows.
            if (w[0] == '_') {
                item.rest = ParseInt(w.substr(1), line);
                items.push_back(item);
                continue;
            }
            std::string name = w;
            if (name.back() == '>') {
                item.mayOverrun = true;
                name.pop_back();
            }
            if (const auto at = name.find('@'); at != std::string::npos) {
                const auto found = instruments_.find(name.substr(at + 1));
                if (found == instruments_.end()) Fail(line, "unknown instrument in " + w);
                item.instrument = found->second;
                name = name.substr(0, at);
            }
            if (const auto percent = name.find('%'); percent != std::string::npos) {
                item.volume = ParseInt(name.substr(percent + 1), line);
                name = name.substr(0, percent);
            }
            if (const auto star = name.find('*'); star != std::string::npos) {
                item.repeat = ParseInt(name.substr(star + 1), line);
                name = name.substr(0, star);
            }
            // The sign stays in the parsed text, so "bass-12" gives -12.
            if (const auto sign = name.find_first_of("+-"); sign != std::string::npos) {
                item.transpose = ParseInt(name.substr(sign), line);
                name = name.substr(0, sign);
            }
            if (!phrases_.count(name)) Fail(line, "unknown phrase " + name);
            item.phrase = name;
            items.push_back(item);
        }
        // Turns apply only to a group of two or more channels that are all flagged; otherwise
        // every channel of the group plays the same items.
        const std::vector<int> group = LaneChannels(words[0], line);
        const bool turns = group.size() > 1 && std::all_of(group.begin(), group.end(), [&](int c) {
            return channels_[static_cast<std::size_t>(c)].takesTurns;
        });
        // Erasing first lets a lane redefined in a "from" copy drop the base's turn setting.
        plan.turns.erase(group.front());
        if (turns) plan.turns[group.front()] = group;
        for (int channel : group) {
            // Channels taking turns are filled from the first one's notes.
            plan.lanes[channel] = turns && channel != group.front() ? std::vector<Item>{} : items;
            plan.laneLines[channel] = line;
        }
    }

    // A channel with two pans sets them on its notes in turn, so a fast
    // part (the hats) moves from side to side instead of sitting in one.
    void AlternatePanning(Pattern& pattern) const {
        for (int channel = 0; channel < pattern.channels; ++channel) {
            const Channel& c = channels_[static_cast<std::size_t>(channel)];
            if (c.otherPanning < 0) continue;
            int notes = 0;
            for (int row = 0; row < pattern.rows; ++row) {
                Cell& cell = pattern.At(row, channel);
                if (cell.note == 0 || cell.note == NoteKeyOff) continue;
                if (notes++ % 2 == 1 && cell.effect == EffectSetPanning && cell.param == c.panning)
                    cell.param = static_cast<std::uint8_t>(c.otherPanning);
            }
        }
    }

    // Deals the notes written on a group's first channel out to its
    // channels in turn, so each note rings on under the next instead of
    // being cut by it; what follows a note without one (a volume, an
    // effect) goes with it.
    void TakeTurns(Pattern& pattern, const std::vector<int>& group, std::vector<bool>& rests) const {
        const int first = group.front();
        const int firstPanning = channels_[static_cast<std::size_t>(first)].panning;
        auto cellIndex = [&](int row, int channel) { return static_cast<std::size_t>(row * pattern.channels + channel); };
        int dealt = 0, current = first;
        for (int row = 0; row < pattern.rows; ++row) {
            for (int channel : group) rests[cellIndex(row, channel)] = rests[cellIndex(row, first)];
            Cell& source = pattern.At(row, first);
            if (source == Cell{}) continue;
            // A key-off does not advance the dealing, so it lands on the channel of the note it
            // ends.
            if (source.note != 0 && source.note != NoteKeyOff)
                current = group[static_cast<std::size_t>(dealt++) % group.size()];
            if (current == first) continue;
            Cell cell = source;
            source = Cell{};
            // The first channel's pan is dropped from a moved cell so the target channel's own pan
            // can be set in its place.
            if (cell.effect == EffectSetPanning && cell.param == firstPanning) cell.effect = cell.param = 0;
            const int panning = channels_[static_cast<std::size_t>(current)].panning;
            if (panning >= 0 && cell.instrument != 0 && cell.effect == 0 && cell.param == 0) {
                cell.effect = EffectSetPanning;
                cell.param = static_cast<std::uint8_t>(panning);
            }
            pattern.At(row, current) = cell;
        }
    }

    // Chords are spread evenly: 64 rows with 3 chords gives a span of 21, and row 63 gives 63 / 21
    // = 3, capped to chord 2. A "." walks back to the last named chord, so a "." in first place is
    // parsed and rejected as a chord.
    Chord ChordAt(const PatternPlan& plan, int row) const {
        if (plan.chords.empty()) Fail(plan.line, "chord-relative note in a pattern without chords");
        // The span is 0 when there are more chords than rows; std::max keeps the division valid.
        const int span = plan.rows / static_cast<int>(plan.chords.size());
        int index = std::min(row / std::max(span, 1), static_cast<int>(plan.chords.size()) - 1);
        while (index > 0 && plan.chords[static_cast<std::size_t>(index)] == ".") --index;
        return ParseChord(plan.chords[static_cast<std::size_t>(index)], plan.line);
    }

    // Once any pattern sets a level, every pattern opens with its own global
    // volume (full unless it says otherwise), so a section sounds the same
    // whatever played before it. The command goes in the first free effect
    // column of row 0, counted from the right.
    void SetLevels(std::vector<Pattern>& perOrder) const {
        bool used = false;
        for (const auto& [name, line] : order_) used = used || plans_.at(name).level >= 0;
        if (!used) return;
        for (std::size_t order = 0; order < perOrder.size(); ++order) {
            const PatternPlan& plan = plans_.at(order_[order].first);
            Pattern& pattern = perOrder[order];
            int channel = pattern.channels - 1;
            while (channel >= 0 && (pattern.At(0, channel).effect != 0 || pattern.At(0, channel).param != 0)) --channel;
            if (channel < 0) Fail(plan.line, "no free effect column on row 0 for the level");
            pattern.At(0, channel).effect = EffectGlobalVolume;
            pattern.At(0, channel).param = static_cast<std::uint8_t>(plan.level >= 0 ? plan.level : 64);
        }
    }

    // A note of a legato phrase that follows a note of the same instrument
    // still held on its channel, also across bar lines and pattern ends,
    // becomes a full-speed tone portamento without an instrument: the pitch
    // moves within one tick and neither the sample nor the volume envelope
    // starts again, so a pad changes chords without dipping to silence.
    static void TieLegatoNotes(std::vector<Pattern>& patterns, const std::vector<std::vector<bool>>& legato) {
        const int channels = patterns.front().channels;
        for (int channel = 0; channel < channels; ++channel) {
            int held = 0;  // the instrument of the note sounding, 0 for none
            for (std::size_t order = 0; order < patterns.size(); ++order) {
                Pattern& pattern = patterns[order];
                for (int row = 0; row < pattern.rows; ++row) {
                    Cell& cell = pattern.At(row, channel);
                    if (cell.note == NoteKeyOff) held = 0;
                    if (cell.note == 0 || cell.note == NoteKeyOff) continue;
                    const bool freeEffect = cell.effect == 0 || cell.effect == EffectSetPanning;
                    // Every pattern has the same channel count, so row * channels + channel
                    // indexes the flags of any order entry.
                    if (legato[order][static_cast<std::size_t>(row * channels + channel)] && cell.instrument == held && freeEffect) {
                        cell.instrument = 0;
                        cell.effect = EffectTonePortamento;
                        cell.param = 0xff;
                    }
                    if (cell.instrument != 0) held = cell.instrument;
                }
            }
        }
    }

    // A looped voice (bass, lead, pad...) sounds until something stops it,
    // so a note held when its lane falls silent (a rest, the lane's end, a
    // pattern without that lane) is released there; one-shots are left to
    // ring out, as a key-off would choke them.
    static void EndHeldNotesAtRests(std::vector<Pattern>& patterns, const std::vector<std::vector<bool>>& rests,
                                    const std::vector<Instrument>& instruments) {
        const int channels = patterns.front().channels;
        auto sustains = [&](int instrument) {
            return instrument > 0 && instruments[static_cast<std::size_t>(instrument - 1)].sample.loopLength > 0;
        };
        for (int channel = 0; channel < channels; ++channel) {
            int held = 0;  // the instrument of the note sounding, 0 for none
            for (std::size_t order = 0; order < patterns.size(); ++order) {
                Pattern& pattern = patterns[order];
                for (int row = 0; row < pattern.rows; ++row) {
                    Cell& cell = pattern.At(row, channel);
                    if (rests[order][static_cast<std::size_t>(row * channels + channel)] && cell.note == 0 && sustains(held))
                        cell.note = NoteKeyOff;
                    if (cell.note == NoteKeyOff) held = 0;
                    if (cell.instrument != 0) held = cell.instrument;
                }
            }
        }
    }

    // Each lane is laid out from row 0, item after item. Rests are marked at row 0 for channels
    // without a lane, at the start of each non-zero rest, and on the row after a lane's last item.
    // Legato flags are set on each row where a token starts.
    Pattern Expand(const PatternPlan& plan, std::vector<bool>& legato, std::vector<bool>& rests) const {
        Pattern pattern = Pattern::Empty(plan.rows, static_cast<int>(channels_.size()));
        legato.assign(pattern.cells.size(), false);
        rests.assign(pattern.cells.size(), false);
        auto restAt = [&](int row, int channel) {
            // Rows at or past the end are ignored, so a lane that fills the pattern marks no rest
            // at its end.
            if (row < plan.rows) rests[static_cast<std::size_t>(row * pattern.channels + channel)] = true;
        };
        for (int channel = 0; channel < pattern.channels; ++channel)
            if (!plan.lanes.count(channel)) restAt(0, channel);
        for (const auto& [channel, items] : plan.lanes) {
            int cursor = 0;
            for (const Item& item : items) {
                if (item.phrase.empty()) {
                    if (item.rest > 0) restAt(cursor, channel);
                    cursor += item.rest;
                    continue;
                }
                const Phrase& phrase = phrases_.at(item.phrase);
                bool truncated = false;
                for (int r = 0; r < item.repeat && !truncated; ++r) {
                    for (const Token& token : phrase.tokens) {
                        // A token needs its whole step inside the pattern: with 64 rows and step
                        // 4, a token at row 62 would need rows 62..65, so it overruns even though
                        // its first row fits.
                        if (cursor + phrase.step > plan.rows) {
                            if (!item.mayOverrun)
                                Fail(plan.laneLines.at(channel), "phrase " + item.phrase + " runs past the end of the pattern");
                            truncated = true;
                            break;
                        }
                        Place(pattern, plan, channel, cursor, phrase, token, item);
                        legato[static_cast<std::size_t>(cursor * pattern.channels + channel)] = phrase.legato;
                        cursor += phrase.step;
                    }
                }
                // The dropped tail may have held the key-off that ends the last
                // note, and the next pattern need not play this channel at all:
                // release the key on the last row so nothing rings on.
                if (truncated) pattern.At(plan.rows - 1, channel) = Cell{NoteKeyOff};
            }
            restAt(cursor, channel);  // the lane ends before the pattern does
        }
        for (const auto& [first, group] : plan.turns) TakeTurns(pattern, group, rests);
        AlternatePanning(pattern);
        return pattern;
    }

    // Instrument precedence is the token's "@", then the item's, then the phrase's. The target's
    // existing effect is kept unless the token sets one, so an arpeggio written over the rows of
    // an earlier token survives.
    void Place(Pattern& pattern, const PatternPlan& plan, int channel, int row, const Phrase& phrase, const Token& token,
               const Item& item) const {
        const int transpose = item.transpose;
        Cell cell;
        int pitch = -1;
        const int instrument = token.instrument ? token.instrument : item.instrument ? item.instrument : phrase.instrument;
        switch (token.kind) {
            case Token::Kind::Empty: break;
            case Token::Kind::KeyOff: cell.note = NoteKeyOff; break;
            // NoteC4 - 1 becomes NoteC4 again when one is added for the XM note below.
            case Token::Kind::Default: pitch = NoteC4 - 1 + transpose; break;
            case Token::Kind::Note: pitch = token.value + transpose; break;
            case Token::Kind::Degree: {
                const Chord chord = ChordAt(plan, row);
                // Degree 1 sounds the slash bass and other degrees count from the root. With
                // octave 3 and "Am/E", degree 1 gives 36 + 4 = 40 and degree 3 gives 36 + 9 + 3 =
                // 48.
                const int base = token.value == 1 ? chord.bass : chord.root;
                pitch = phrase.octave * 12 + base + (token.value == 1 ? 0 : DegreeOffset(chord, token.value, phrase.line)) + transpose;
                break;
            }
            case Token::Kind::ChordVoice:
                pitch = VoicePitch(ChordAt(plan, row), phrase.octave, channels_[static_cast<std::size_t>(channel)].voice) + transpose;
                break;
            case Token::Kind::Arpeggio:
            case Token::Kind::ArpeggioHold: {
                const Chord chord = ChordAt(plan, row);
                if (token.kind == Token::Kind::Arpeggio) pitch = phrase.octave * 12 + chord.root + transpose;
                // The chord's second and third tones go in the two nibbles: Am gives 0x37 and sus2
                // gives 0x27. Expand has already checked that row + step stays inside the pattern.
                // A "~" token writes no note and only continues the effect.
                const int param = (chord.tones[1] << 4) | chord.tones[2];
                for (int r = row; r < row + phrase.step; ++r) {
                    Cell& held = pattern.At(r, channel);
                    held.effect = EffectArpeggio;
                    held.param = static_cast<std::uint8_t>(param);
                }
                break;
            }
        }
        Cell& target = pattern.At(row, channel);
        cell.effect = target.effect;
        cell.param = target.param;
        if (pitch >= 0) {
            // Pitches 0..95 become XM notes 1..96; a negative pitch places no note.
            if (pitch > 95) Fail(phrase.line, "note too high");
            cell.note = static_cast<std::uint8_t>(pitch + 1);
            cell.instrument = static_cast<std::uint8_t>(instrument);
        }
        int volume = token.volume;
        // Applies only to pitched notes. A token volume of 48 with an item volume of 32 gives 48 *
        // 32 / 64 = 24; without a token volume the item's volume is used as it stands.
        if (item.volume >= 0 && pitch >= 0) volume = volume >= 0 ? volume * item.volume / 64 : item.volume;
        if (volume >= 0) cell.volume = static_cast<std::uint8_t>(VolumeColumnSet + std::min(volume, 64));
        if (token.effect >= 0) {
            cell.effect = static_cast<std::uint8_t>(token.effect);
            cell.param = static_cast<std::uint8_t>(token.param);
        }
        // A note with an instrument resets the panning to the sample's, so a
        // panned channel repeats its setting on every note that leaves room.
        const int panning = channels_[static_cast<std::size_t>(channel)].panning;
        if (panning >= 0 && cell.instrument != 0 && cell.effect == 0 && cell.param == 0) {
            cell.effect = EffectSetPanning;
            cell.param = static_cast<std::uint8_t>(panning);
        }
        target = cell;
    }
};

}  // namespace

// Parses the text and builds the module; any score mistake surfaces as the ScoreError thrown by
// Fail.
Module CompileScore(const std::string& text) { return Compiler(text).Build(); }

}  // namespace soundtrack
