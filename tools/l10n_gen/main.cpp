// Build-time generator of the text accessor: reads the key set and the locale
// catalogues (JSON) and writes the accessors (a namespace with one function per
// key, declared in one header per key group, plus a header of all groups and a
// base header) and one source with the compiled-in tables. Every check happens
// here, so the program never parses a catalogue at run time.
//
//   l10n_gen <catalogue dir> <out header> <out source> <namespace> <header include path> [--runtime]
//            [--groups a,b,c]
//
// For the out header dir/s.h it writes dir/s_base.h (load, current, tables),
// dir/s/<group>.h for each group, and dir/s.h including them all. --groups names
// the groups the build expects, so a key set whose groups changed without the
// build knowing fails instead of leaving a header untracked.
//
// <catalogue dir> holds keys.json (key -> {"args": [...], "en": "...", "unused": true}),
// en.json, zh_CN.json, zh_TW.json and zh_HK.json (key -> text). The English
// catalogue is the English defaults with en.json laid over them; the Hong Kong
// catalogue is the Taiwan one with zh_HK.json laid over it. In a parameterised
// key's text "{n}" stands for argument n; texts of argument-free keys are taken
// literally.
//
// written/<locale>.json (optional, same form) holds the texts we wrote for keys
// the given catalogues leave open. They lie under the given texts: a written
// text for a key that is already given is an error, so a given text can never
// be replaced by accident. Their keys follow the order of keys.json, and each
// placeholder the English template shows appears once. A written English text
// of a key without an English template is also that key's built-in default.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Segment {
    std::u16string text; // literal piece
    int arg = -1; // argument index, -1 for a literal piece
};

struct Entry {
    bool present = false;
    std::u16string text; // argument-free keys
    std::vector<Segment> segments; // parameterised keys
};

struct Key {
    std::string name;
    std::vector<std::string> args; // "int" or "text"
    std::optional<std::string> english;
};

std::u16string toUtf16(const std::string &s, const std::string &where)
{
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            throw Failure(where + ": invalid UTF-8");
        }
        if (extra > 0 && i + extra >= s.size())
            throw Failure(where + ": truncated UTF-8");
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                throw Failure(where + ": invalid UTF-8");
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += extra + 1;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            throw Failure(where + ": invalid code point");
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Splits a template at its placeholders. "{n}" with n below the argument count
// is argument n; a brace that does not open such a placeholder is literal, and
// a placeholder past the argument count is an error (a typo in a catalogue).
std::vector<Segment> splitTemplate(const std::u16string &text, int argCount, const std::string &where)
{
    std::vector<Segment> out;
    std::u16string literal;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == u'{') {
            size_t j = i + 1;
            int value = 0;
            while (j < text.size() && text[j] >= u'0' && text[j] <= u'9' && j - i <= 3) {
                value = value * 10 + (text[j] - u'0');
                ++j;
            }
            if (j > i + 1 && j < text.size() && text[j] == u'}') {
                if (value >= argCount)
                    throw Failure(where + ": placeholder {" + std::to_string(value) + "} but the key takes "
                        + std::to_string(argCount) + " argument(s)");
                if (!literal.empty()) {
                    out.push_back({ literal, -1 });
                    literal.clear();
                }
                out.push_back({ u"", value });
                i = j + 1;
                continue;
            }
        }
        literal.push_back(text[i]);
        ++i;
    }
    if (!literal.empty() || out.empty())
        out.push_back({ literal, -1 });
    return out;
}

Entry makeEntry(const Key &key, const std::string &text, const std::string &where)
{
    Entry e;
    e.present = true;
    std::u16string u = toUtf16(text, where);
    if (key.args.empty())
        e.text = u;
    else
        e.segments = splitTemplate(u, static_cast<int>(key.args.size()), where);
    return e;
}

Json readJson(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Failure(path + ": cannot open");
    try {
        return Json::parse(in);
    } catch (const std::exception &e) {
        throw Failure(path + ": " + e.what());
    }
}

bool isIdentifier(const std::string &s)
{
    if (s.empty() || (s[0] >= '0' && s[0] <= '9'))
        return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

std::vector<Key> readKeys(const std::string &path)
{
    Json j = readJson(path);
    if (!j.is_object())
        throw Failure(path + ": expected an object of keys");
    std::vector<Key> keys;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string where = path + ": " + it.key();
        if (!isIdentifier(it.key()))
            throw Failure(where + ": a key must be a C++ identifier");
        if (!it.value().is_object())
            throw Failure(where + ": expected an object");
        Key k;
        k.name = it.key();
        for (auto f = it.value().begin(); f != it.value().end(); ++f) {
            if (f.key() == "args") {
                if (!f.value().is_array())
                    throw Failure(where + ": \"args\" must be an array");
                for (const auto &a : f.value()) {
                    if (!a.is_string() || (a != "int" && a != "text"))
                        throw Failure(where + ": an argument kind is \"int\" or \"text\"");
                    k.args.push_back(a.get<std::string>());
                }
            } else if (f.key() == "en") {
                if (!f.value().is_string())
                    throw Failure(where + ": \"en\" must be a text");
                k.english = f.value().get<std::string>();
            } else if (f.key() == "unused") {
                if (!f.value().is_boolean())
                    throw Failure(where + ": \"unused\" must be true or false");
            } else {
                throw Failure(where + ": unknown field \"" + f.key() + "\"");
            }
        }
        if (!k.args.empty() && !k.english)
            throw Failure(where + ": a parameterised key needs its English template");
        keys.push_back(std::move(k));
    }
    return keys;
}

// Lays the texts of one locale file over `base`.
void overlay(std::vector<Entry> &base, const std::vector<Key> &keys,
    const std::map<std::string, size_t> &index, const std::string &path)
{
    Json j = readJson(path);
    if (!j.is_object())
        throw Failure(path + ": expected an object of key to text");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string where = path + ": " + it.key();
        auto found = index.find(it.key());
        if (found == index.end())
            throw Failure(where + ": not a key of keys.json");
        if (!it.value().is_string())
            throw Failure(where + ": expected a text");
        base[found->second] = makeEntry(keys[found->second], it.value().get<std::string>(), where);
    }
}

// Count of each argument's placeholders in a parameterised entry.
std::vector<int> placeholderCounts(const Entry &e, size_t argCount)
{
    std::vector<int> counts(argCount, 0);
    for (const Segment &s : e.segments)
        if (s.arg >= 0)
            ++counts[s.arg];
    return counts;
}

// Reads written/<locale>.json when it exists. `given` tells whether a locale's
// given catalogue already has the key; `english` holds the English templates.
std::vector<Entry> readWritten(const std::vector<Key> &keys, const std::map<std::string, size_t> &index,
    const std::string &path, const std::vector<bool> &given, const std::vector<Entry> &english)
{
    std::vector<Entry> out(keys.size());
    if (!std::filesystem::exists(path))
        return out;
    Json j = readJson(path);
    if (!j.is_object())
        throw Failure(path + ": expected an object of key to text");
    size_t last = 0;
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string where = path + ": " + it.key();
        auto found = index.find(it.key());
        if (found == index.end())
            throw Failure(where + ": not a key of keys.json");
        const size_t i = found->second;
        if (!first && i <= last)
            throw Failure(where + ": out of the order of keys.json");
        first = false;
        last = i;
        if (!it.value().is_string())
            throw Failure(where + ": expected a text");
        if (given[i])
            throw Failure(where + ": the given catalogue already has this key");
        out[i] = makeEntry(keys[i], it.value().get<std::string>(), where);
        if (keys[i].args.empty())
            continue;
        const std::vector<int> want = placeholderCounts(english[i], keys[i].args.size());
        const std::vector<int> have = placeholderCounts(out[i], keys[i].args.size());
        for (size_t a = 0; a < want.size(); ++a) {
            const int lo = want[a] > 0 ? 1 : 0;
            const int hi = std::max(1, want[a]);
            if (have[a] < lo || have[a] > hi)
                throw Failure(where + ": placeholder {" + std::to_string(a) + "} appears "
                    + std::to_string(have[a]) + " time(s), the English template has it "
                    + std::to_string(want[a]) + " time(s)");
        }
    }
    return out;
}

std::vector<bool> givenKeys(const std::vector<Entry> &entries)
{
    std::vector<bool> out(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        out[i] = entries[i].present;
    return out;
}

// Fills the gaps of `base` from `lower`: the texts of `base` win.
void fillGaps(std::vector<Entry> &base, const std::vector<Entry> &lower)
{
    for (size_t i = 0; i < base.size(); ++i)
        if (!base[i].present && lower[i].present)
            base[i] = lower[i];
}

std::string literal16(const std::u16string &s)
{
    std::string out = "u\"";
    char buf[16];
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
            std::snprintf(buf, sizeof buf, "\\U%08X", static_cast<unsigned>(c));
            out += buf;
        } else if (c == u'"' || c == u'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == u'\n') {
            out += "\\n";
        } else if (c == u'\r') {
            out += "\\r";
        } else if (c == u'\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\%03o", static_cast<unsigned>(c));
            out += buf;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            if (c == u'?')
                out += "\" u\""; // keep "??" sequences apart
        } else {
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    out += '"';
    return out;
}

std::string messageInit(const Entry &e, const std::string &segName)
{
    if (!e.present)
        return "{false, nullptr, 0, nullptr, 0}";
    if (e.segments.empty())
        return "{true, " + literal16(e.text) + ", " + std::to_string(e.text.size()) + ", nullptr, 0}";
    return "{true, nullptr, 0, " + segName + ", " + std::to_string(e.segments.size()) + "}";
}

void emitCatalogue(std::ostringstream &src, const std::string &name, const std::vector<Entry> &entries)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        if (!e.present || e.segments.empty())
            continue;
        src << "const MessageSegment " << name << "_s" << i << "[] = {";
        for (const Segment &s : e.segments) {
            if (s.arg >= 0)
                src << "{nullptr, 0, " << s.arg << "}, ";
            else
                src << "{" << literal16(s.text) << ", " << s.text.size() << ", -1}, ";
        }
        src << "};\n";
    }
    src << "const Message " << name << "[] = {\n";
    for (size_t i = 0; i < entries.size(); ++i)
        src << "    " << messageInit(entries[i], name + "_s" + std::to_string(i)) << ",\n";
    src << "};\n\n";
}

void writeIfChanged(const std::string &path, const std::string &content)
{
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::stringstream old;
            old << in.rdbuf();
            if (old.str() == content)
                return;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw Failure(path + ": cannot write");
    out << content;
    if (!out)
        throw Failure(path + ": write failed");
}

std::string signature(const Key &k, bool withNames)
{
    std::string s = "(";
    for (size_t a = 0; a < k.args.size(); ++a) {
        if (a)
            s += ", ";
        s += k.args[a] == "int" ? "qint64" : "const QString &";
        if (withNames)
            s += (k.args[a] == "int" ? " a" : "a") + std::to_string(a);
    }
    return s + ")";
}

// The group of a key: its text up to the first underscore; keys without one
// share the group "misc". cmake/l10n.cmake applies the same rule.
std::string groupOf(const std::string &key)
{
    const size_t cut = key.find('_');
    return cut == std::string::npos ? "misc" : key.substr(0, cut);
}

void run(const std::string &dir, const std::string &headerPath, const std::string &sourcePath,
    const std::string &className, const std::string &includePath, bool runtime,
    const std::optional<std::vector<std::string>> &expectedGroups)
{
    const std::vector<Key> keys = readKeys(dir + "/keys.json");
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < keys.size(); ++i)
        index[keys[i].name] = i;

    std::vector<Entry> english(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].english)
            english[i] = makeEntry(keys[i], *keys[i].english, dir + "/keys.json: " + keys[i].name);
    const std::vector<Entry> templates = english;

    std::vector<Entry> givenEn(keys.size());
    overlay(givenEn, keys, index, dir + "/en.json");
    std::vector<Entry> zhCN(keys.size());
    overlay(zhCN, keys, index, dir + "/zh_CN.json");
    std::vector<Entry> zhTW(keys.size());
    overlay(zhTW, keys, index, dir + "/zh_TW.json");
    std::vector<Entry> givenHK(keys.size());
    overlay(givenHK, keys, index, dir + "/zh_HK.json");

    std::vector<bool> enGiven = givenKeys(english);
    const std::vector<bool> enCatalogue = givenKeys(givenEn);
    for (size_t i = 0; i < keys.size(); ++i)
        enGiven[i] = enGiven[i] || enCatalogue[i];
    const std::string written = dir + "/written/";
    const std::vector<Entry> writtenEn = readWritten(keys, index, written + "en.json", enGiven, templates);
    const std::vector<Entry> writtenCN
        = readWritten(keys, index, written + "zh_CN.json", givenKeys(zhCN), templates);
    const std::vector<Entry> writtenTW
        = readWritten(keys, index, written + "zh_TW.json", givenKeys(zhTW), templates);
    const std::vector<Entry> writtenHK
        = readWritten(keys, index, written + "zh_HK.json", givenKeys(givenHK), templates);

    // A written English text is the default of a key that had none.
    fillGaps(english, writtenEn);
    std::vector<Entry> defaults = english;
    for (size_t i = 0; i < keys.size(); ++i)
        if (!defaults[i].present) // no English text yet: the key itself is the visible stand-in
            defaults[i] = makeEntry(keys[i], keys[i].name, dir + "/keys.json: " + keys[i].name);
    overlay(english, keys, index, dir + "/en.json");
    fillGaps(zhCN, writtenCN);
    fillGaps(zhTW, writtenTW);
    // Hong Kong: its given text, then its written text, then the Taiwan text.
    std::vector<Entry> zhHK = givenHK;
    fillGaps(zhHK, writtenHK);
    fillGaps(zhHK, zhTW);

    // The accessors are split by key prefix into one header per group, so a
    // new key rebuilds only the files that include its group.
    std::map<std::string, std::vector<const Key *>> groups;
    for (const Key &k : keys)
        groups[groupOf(k.name)].push_back(&k);
    if (expectedGroups) {
        std::vector<std::string> have;
        for (const auto &[g, members] : groups)
            have.push_back(g);
        std::vector<std::string> want = *expectedGroups;
        std::sort(want.begin(), want.end());
        if (have != want)
            throw Failure(dir + "/keys.json: the key groups differ from the build's list; re-run cmake");
    }
    const std::filesystem::path header(headerPath);
    const std::string stem = header.stem().string();
    const std::filesystem::path groupDir = header.parent_path() / stem;
    std::filesystem::create_directories(groupDir);
    const std::filesystem::path include(includePath);
    const std::string includeDir = include.parent_path().empty() ? "" : include.parent_path().string() + "/";
    const std::string baseInclude = includeDir + stem + "_base.h";
    const char *banner
        = "// Generated by l10n_gen from the catalogues in assets/l10n; edit those, not this file.\n";

    std::ostringstream base;
    base << banner << "#pragma once\n#include <QString>\n";
    if (runtime)
        base << "#include \"core/l10n/app_locale.h\"\n";
    base << "\nstruct MessageTables;\n\nnamespace " << className << " {\n";
    if (runtime)
        base << "// What a load returns: the texts of the current locale are read through the accessors.\n"
             << "struct Instance {\n};\n"
             << "// Registers the locale's catalogue (when there is one) and makes it current.\n"
             << "const Instance &load(const AppLocale &locale);\n"
             << "// The instance of the last load; calling it before any load is a programming error.\n"
             << "const Instance &current();\n";
    base << "const MessageTables &tables();\n} // namespace " << className << "\n";
    writeIfChanged(header.parent_path().string() + "/" + stem + "_base.h", base.str());

    std::ostringstream h;
    h << banner << "// Every group of the accessor; a file that needs only a few groups includes those.\n"
      << "#pragma once\n#include \"" << baseInclude << "\"\n";
    for (const auto &[g, members] : groups) {
        h << "#include \"" << includeDir << stem << "/" << g << ".h\"\n";
        std::ostringstream gh;
        gh << banner << "#pragma once\n#include <QString>\n\nnamespace " << className << " {\n";
        for (const Key *k : members)
            gh << "QString " << k->name << signature(*k, false) << ";\n";
        gh << "} // namespace " << className << "\n";
        writeIfChanged((groupDir / (g + ".h")).string(), gh.str());
    }
    h << "\nnamespace " << className << " {\ninline constexpr int keyCount = " << keys.size()
      << ";\n} // namespace " << className << "\n";

    std::ostringstream src;
    src << "// Generated by l10n_gen from the catalogues in assets/l10n; edit those, not this file.\n"
        << "#include \"" << includePath << "\"\n#include \"core/l10n/message_tables.h\"\n\nnamespace {\n\n";
    src << "const char *const kKeyNames[] = {\n";
    for (const Key &k : keys)
        src << "    \"" << k.name << "\",\n";
    src << "};\n\nconst int kArgCounts[] = {";
    for (size_t i = 0; i < keys.size(); ++i)
        src << (i % 32 == 0 ? "\n    " : " ") << keys[i].args.size() << ",";
    src << "\n};\n\n";
    emitCatalogue(src, "kDefaults", defaults);
    emitCatalogue(src, "kEn", english);
    emitCatalogue(src, "kZhCN", zhCN);
    emitCatalogue(src, "kZhHK", zhHK);
    emitCatalogue(src, "kZhTW", zhTW);
    src << "// Same order as CatalogueId.\n"
        << "const Message *const kCatalogues[] = {kEn, kZhCN, kZhHK, kZhTW};\n"
        << "const MessageTables kTables = {" << keys.size()
        << ", kKeyNames, kArgCounts, kDefaults, kCatalogues};\n\n} // namespace\n\n";
    src << "const MessageTables &" << className << "::tables()\n{\n    return kTables;\n}\n\n";
    for (size_t i = 0; i < keys.size(); ++i) {
        const Key &k = keys[i];
        src << "QString " << className << "::" << k.name << signature(k, true) << "\n{\n";
        if (k.args.empty()) {
            src << "    return lookupMessage(kTables, " << i << ", nullptr, 0);\n}\n";
            continue;
        }
        src << "    const QString args[] = {";
        for (size_t a = 0; a < k.args.size(); ++a)
            src << (a ? ", " : "") << (k.args[a] == "int" ? "QString::number(a" : "a") << a
                << (k.args[a] == "int" ? ")" : "");
        src << "};\n    return lookupMessage(kTables, " << i << ", args, " << k.args.size() << ");\n}\n";
    }
    writeIfChanged(headerPath, h.str());
    writeIfChanged(sourcePath, src.str());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 6) {
        std::cerr
            << "usage: l10n_gen <catalogue dir> <out header> <out source> <class name> <header include path> "
               "[--runtime] [--groups a,b,c]\n";
        return 2;
    }
    bool runtime = false;
    std::optional<std::vector<std::string>> groups;
    for (int i = 6; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runtime") {
            runtime = true;
        } else if (arg == "--groups" && i + 1 < argc) {
            groups.emplace();
            std::stringstream list(argv[++i]);
            for (std::string g; std::getline(list, g, ',');)
                if (!g.empty())
                    groups->push_back(g);
        }
    }
    try {
        run(argv[1], argv[2], argv[3], argv[4], argv[5], runtime, groups);
    } catch (const Failure &e) {
        std::cerr << "l10n_gen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
