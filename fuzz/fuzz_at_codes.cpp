// The parser with @-codes on, over random text: fed whole and fed in
// pieces cut where the input says, it reports exactly the same, so a code
// split between two chunks of a file is read as if it had come whole; each
// code it tells of starts at an @ of the text at the offset it gives.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "display/at_codes.h"
#include "display/parser.h"

namespace {

// Everything the parser reports, in order, with the places it gives.
class Log final : public wug::display::Handler {
  public:
    explicit Log(std::string_view text) : text_(text) {}

    void glyphs(std::string_view cp437, wug::display::Position at) override {
        // Runs of glyphs one after another are one, however they were cut,
        // and each goes on where the one before ended.
        if (!in_glyphs_ || at.row != row_ || at.column != column_) {
            out += "g" + std::to_string(at.row) + ',' + std::to_string(at.column) + ':';
        }
        out += cp437;
        in_glyphs_ = true;
        row_ = at.row;
        column_ = at.column + cp437.size();
    }
    void attributes(const wug::display::Attributes& now) override {
        in_glyphs_ = false;
        out += "a" + std::to_string(now.foreground_index()) + '/' + std::to_string(now.background_index());
    }
    void action(wug::display::Action what, unsigned count, const wug::display::Screen& screen) override {
        in_glyphs_ = false;
        out += "c" + std::to_string(static_cast<unsigned>(what)) + ':' + std::to_string(count) + '@' +
               std::to_string(screen.cursor().row) + ',' + std::to_string(screen.cursor().column);
    }
    void include(std::string_view name) override {
        in_glyphs_ = false;
        out += "i";
        out += name;
    }
    void at_code(const wug::display::AtCode& code, std::uint64_t offset) override {
        in_glyphs_ = false;
        if (offset >= text_.size() || text_[offset] != '@' || offset + code.length > text_.size()) {
            (void)std::fprintf(stderr, "a code told at offset %llu, which holds no @ of the text\n",
                               static_cast<unsigned long long>(offset));
            std::abort();
        }
        out += "@" + std::to_string(offset) + ':' + std::string(code.name);
    }

    std::string out;

  private:
    std::string_view text_;
    bool in_glyphs_ = false;
    std::size_t row_ = 0;
    std::size_t column_ = 0;
};

std::string run(std::string_view text, const wug::display::Samples& samples,
                const std::vector<std::size_t>& cuts) {
    Log log(text);
    wug::display::Parser parser(log);
    parser.use_at_codes(samples);
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        parser.feed(text.substr(from, cut - from));
        from = cut;
    }
    parser.feed(text.substr(from));
    parser.finish();
    return log.out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte chooses how the text is cut: into pieces of that many
    // bytes plus one, the 80 of a file's chunks among them.
    const std::size_t piece = data[0] == 0 ? 80 : data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    static const wug::display::Samples samples = [] {
        wug::display::Samples made;
        (void)wug::display::add_sample(made, "USER=\x01r@BBS@\x01");
        (void)wug::display::add_sample(made, "SYSOP=" + std::string(300, 'S'));
        return made;
    }();
    std::vector<std::size_t> cuts;
    for (std::size_t cut = piece; cut < text.size(); cut += piece) cuts.push_back(cut);
    const std::string whole = run(text, samples, {});
    const std::string pieces = run(text, samples, cuts);
    if (whole != pieces) {
        (void)std::fprintf(stderr, "cut into pieces of %zu bytes, the text is read otherwise\n", piece);
        std::abort();
    }
    return 0;
}
