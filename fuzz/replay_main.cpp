// The replay driver of the normal build: runs a fuzz target's LLVMFuzzerTestOneInput over
// every file named on the command line and every file below every folder named there (in
// name order), without libFuzzer. Exits 0 when every input was read through; a crash or a
// sanitizer report ends the process on its own. Also usable to replay a finding by hand.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t länge);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool Lesen(const std::filesystem::path& pfad, std::vector<char>& inhalt)
{
    std::ifstream f(pfad, std::ios::binary);
    if (!f)
        return false;
    inhalt.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

}  // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> eingaben;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path p(argv[i]);
        std::error_code fehler;
        if (std::filesystem::is_directory(p, fehler)) {
            std::vector<std::filesystem::path> ordner;
            for (const auto& e : std::filesystem::recursive_directory_iterator(p, fehler))
                if (e.is_regular_file())
                    ordner.push_back(e.path());
            std::sort(ordner.begin(), ordner.end());
            eingaben.insert(eingaben.end(), ordner.begin(), ordner.end());
        } else if (std::filesystem::is_regular_file(p, fehler)) {
            eingaben.push_back(p);
        } else {
            std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
            return 2;
        }
    }
    if (eingaben.empty()) {
        std::fprintf(stderr, "usage: %s FILE_OR_FOLDER... (no input found)\n", argv[0]);
        return 2;
    }
    std::vector<char> inhalt;
    for (const auto& p : eingaben) {
        if (!Lesen(p, inhalt)) {
            std::fprintf(stderr, "%s: cannot be read\n", p.c_str());
            return 2;
        }
        std::fprintf(stderr, "%s (%zu bytes)\n", p.c_str(), inhalt.size());
        // A copy of exactly the input's size, so that AddressSanitizer sees a read past its end.
        std::vector<std::uint8_t> genau(inhalt.begin(), inhalt.end());
        LLVMFuzzerTestOneInput(genau.empty() ? nullptr : genau.data(), genau.size());
    }
    std::fprintf(stderr, "%zu inputs read\n", eingaben.size());
    return 0;
}
