// Hand-edited form files: the gallery form, damaged in many ways, gives a form or the
// reader's error, never a crash or a hang.
#include "ControlSet.h"
#include "Forms.h"
#include "GalleryForm.h"
#include "TestPrint.h"
#include "TextLines.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using textlines::Join;
using textlines::Lines;

// Splits on runs of whitespace, so an empty or all-space line gives no tokens.
std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    std::istringstream in(line);
    for (std::string t; in >> t;) tokens.push_back(t);
    return tokens;
}

// Rebuilds a line from its tokens with single spaces, keeping only the line's leading spaces; an
// all-space line has no non-space, so the npos result is clamped to its length. Example: "    Left
// = 8" gives "    Left = 8".
std::string Indented(const std::string& line, const std::vector<std::string>& tokens) {
    std::string out(std::min(line.find_first_not_of(' '), line.size()), ' ');
    for (size_t i = 0; i < tokens.size(); ++i) out += (i ? " " : "") + tokens[i];
    return out;
}

class Mutator {
public:
    // The same seed gives the same sequence of mutations, so a failing mutation can be replayed.
    explicit Mutator(uint32_t seed) : rng_(seed) {}

    std::string Mutate(const std::string& text) {
        std::vector<std::string> lines = Lines(text);
        // One to three steps run, stopping early once cutting has left no lines.
        const int steps = Pick(1, 3);
        for (int s = 0; s < steps && !lines.empty(); ++s) Step(lines);
        std::string out = Join(lines);
        // One time in ten the text is also cut to a length from 0 to one less than its size, so at
        // least its last character is lost.
        if (Pick(0, 9) == 0 && !out.empty()) out.resize(static_cast<size_t>(Pick(0, static_cast<int>(out.size()) - 1)));
        return out;
    }

private:
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // Needs a non-empty vector, which the loop in Mutate keeps by checking before each step.
    size_t Line(const std::vector<std::string>& lines) { return static_cast<size_t>(Pick(0, int(lines.size()) - 1)); }

    void Step(std::vector<std::string>& lines) {
        static const char* const badNumbers[] = {"12x", "99999999999999999999999", "-", "1e400", "0x", "$", "--5",
                                                 "3.", "#", "''", "(", "<", "[", "{ 0A", "True"};
        static const char* const junk[] = {"'", "#", "(", ")", "<", ">", "[", "]", "{", "}", "=", ".", "+", ":"};
        const size_t at = Line(lines);
        std::vector<std::string> tokens = Tokens(lines[at]);
        // Each of the ten cases is equally likely; a case whose condition fails leaves the lines
        // unchanged.
        switch (Pick(0, 9)) {
        case 0:  // cut a line
            lines.erase(lines.begin() + static_cast<long>(at));
            break;
        case 1:  // swap two tokens of a line
            if (tokens.size() >= 2) {
                // The two indices are picked independently and may coincide, leaving the line as
                // it was.
                std::swap(tokens[Pick(0, int(tokens.size()) - 1)], tokens[Pick(0, int(tokens.size()) - 1)]);
                lines[at] = Indented(lines[at], tokens);
            }
            break;
        case 2:  // a bad value
            // At least three tokens matches a "Name = value" line; its last token becomes the bad
            // value.
            if (tokens.size() >= 3) {
                tokens.back() = badNumbers[Pick(0, int(std::size(badNumbers)) - 1)];
                lines[at] = Indented(lines[at], tokens);
            }
            break;
        case 3:  // an unknown class
            // In "object Name: TClass" the third token is the class name.
            if (!tokens.empty() && tokens[0] == "object" && tokens.size() >= 3) {
                tokens[2] = "TNoSuch" + std::to_string(Pick(0, 99));
                lines[at] = Indented(lines[at], tokens);
            }
            break;
        case 4:  // an unknown property
            lines.insert(lines.begin() + static_cast<long>(at), "    Bogus" + std::to_string(Pick(0, 99)) + " = 5");
            break;
        case 5: {  // deep nesting
            // One time in three the nesting is 500 to 3000 deep, otherwise 1 to 60.
            const int depth = Pick(1, 3) == 1 ? Pick(500, 3000) : Pick(1, 60);
            const size_t after = std::min<size_t>(at, lines.size() - 1);
            std::vector<std::string> open, close;
            for (int d = 0; d < depth; ++d) {
                open.push_back("object Nest" + std::to_string(d) + ": TGroupBox");
                close.push_back("end");
            }
            // Both ranges go in at the same place, the ends first, so the opens land before them:
            // depth 2 gives Nest0, Nest1, end, end after line at.
            lines.insert(lines.begin() + static_cast<long>(after) + 1, close.begin(), close.end());
            lines.insert(lines.begin() + static_cast<long>(after) + 1, open.begin(), open.end());
            break;
        }
        case 6:  // a stray character
            // The position may equal the line's length, appending the character.
            lines[at].insert(static_cast<size_t>(Pick(0, int(lines[at].size()))), junk[Pick(0, int(std::size(junk)) - 1)]);
            break;
        case 7:  // a line twice
            lines.insert(lines.begin() + static_cast<long>(at), lines[at]);
            break;
        case 8:  // two lines swapped
            std::swap(lines[at], lines[Line(lines)]);
            break;
        case 9:  // a property of one control moved to another kind
            lines.insert(lines.begin() + static_cast<long>(at), "      DataType = Integer");
            break;
        }
    }

    std::mt19937 rng_;
};

}  // namespace

TEST(FormFileMutations, EachGivesAFormOrTheReadersError) {
    RegisterControlSet();
    const std::string gallery = galleryform::Text();
    ASSERT_FALSE(gallery.empty());
    {
        TForm intact(nullptr);
        // The undamaged form must read and hold more than ten components before any mutation means
        // anything.
        ASSERT_NO_THROW(ReadComponentText(&intact, gallery));
        EXPECT_GT(intact.ComponentCount(), 10);
    }
    Mutator mutator(20261212);
    int read = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string text = mutator.Mutate(gallery);
        TForm form(nullptr);
        try {
            ReadComponentText(&form, text);
            ++read;
        } catch (const EReadError&) {
            ++refused;
        } catch (const Exception& e) {
            ADD_FAILURE() << "mutation " << i << ": not the reader's error: " << e.Message().ToUtf8() << "\n" << text;
        } catch (...) {
            ADD_FAILURE() << "mutation " << i << ": unknown exception\n" << text;
        }
    }
    // Both outcomes occur: the mutations are neither all harmless nor all fatal.
    EXPECT_GT(read, 100);
    EXPECT_GT(refused, 100);
}
