// The compact texts that hold every report cell: any sequence of building, packing, copying,
// moving and changing lists and captions, texts taken from the lists themselves included, leaves
// each holding what a vector of strings would hold; the sanitizers watch the memory meanwhile.
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>

#include "compact_texts.h"
#include "fuzz_support.h"

using namespace orv;

namespace {

// With four lists and three captions the two indexes picked each round often coincide, which
// drives the self-assignment cases below.
constexpr std::size_t kLists = 4;
constexpr std::size_t kCaptions = 3;

using Model = std::vector<std::string>;

// Short texts mostly; now and then one long enough for two- or four-byte lengths.
std::string consumeText(FuzzedDataProvider& input) {
    // One draw in 32 gives a run of one repeated byte of 256 to 70000 bytes; 70000 exceeds the
    // 65535 that two bytes can count.
    switch (input.ConsumeIntegralInRange(0, 31)) {
        case 0:
            return std::string(input.ConsumeIntegralInRange<std::size_t>(256, 70000),
                               static_cast<char>(input.ConsumeIntegral<std::uint8_t>()));
        default:
            return input.ConsumeRandomLengthString(24);
    }
}

Model consumeTexts(FuzzedDataProvider& input) {
    Model texts(input.ConsumeIntegralInRange(0, 12));
    for (std::string& text : texts) {
        text = consumeText(input);
    }
    return texts;
}

// Empty texts as the empty view that points nowhere, as a missing cell gives them.
std::string_view viewOf(const std::string& text) {
    return text.empty() ? std::string_view() : std::string_view(text);
}

// The views point into `texts`, so they are used only while that model is alive and unchanged.
std::vector<std::string_view> viewsOf(const Model& texts) {
    std::vector<std::string_view> views;
    for (const std::string& text : texts) {
        views.push_back(viewOf(text));
    }
    return views;
}

// Every accessor is checked against the model: indexing, at, iteration, strings() and comparison,
// plus distance between the ends. at(size) must throw std::out_of_range.
void checkList(const CellTexts& list, const Model& model) {
    orv::fuzz::require(list.size() == model.size() && list.empty() == model.empty(),
                       "a list holds as many texts as it was given");
    for (std::size_t i = 0; i < model.size(); ++i) {
        orv::fuzz::require(list[i] == model[i] && list.at(i) == model[i],
                           "a list's texts read back as given", model[i]);
    }
    orv::fuzz::require(
        Model(list.begin(), list.end()) == model && list.strings() == model && list == model,
        "walking a list gives its texts in order");
    orv::fuzz::require(
        std::distance(list.begin(), list.end()) == static_cast<std::ptrdiff_t>(model.size()),
        "a list's ends are its size apart");
    bool threw = false;
    try {
        (void)list.at(model.size());
    } catch (const std::out_of_range&) {
        threw = true;
    }
    orv::fuzz::require(threw, "reading past the end throws");
}

// The texts of a list that the next change is given: copies, or views into the list itself.
struct Given {
    Model texts;
    std::vector<std::string_view> views;
};

// The model gets copies of the same entries, so it stays right however the list's storage moves.
Given consumeGiven(FuzzedDataProvider& input, const CellTexts& list, const Model& model) {
    Given given;
    if (!model.empty() && input.ConsumeBool()) {
        // Views into the very list that is about to change.
        for (int count = input.ConsumeIntegralInRange(1, 4); count > 0; --count) {
            const std::size_t index =
                input.ConsumeIntegralInRange<std::size_t>(0, model.size() - 1);
            given.texts.push_back(model[index]);
            // These views point into the list's own storage. A change must therefore read them
            // before it reallocates or overwrites anything, or the list and the model will differ.
            given.views.push_back(list[index]);
        }
        return given;
    }
    given.texts = consumeTexts(input);
    given.views = viewsOf(given.texts);
    return given;
}

void changeList(FuzzedDataProvider& input, CellTexts& list, Model& model) {
    const Given given = consumeGiven(input, list, model);
    // With nothing given, set, assign and push_back use an empty view and the model an empty
    // string.
    const std::string_view firstView = given.views.empty() ? std::string_view() : given.views[0];
    const std::string first = given.texts.empty() ? std::string() : given.texts[0];
    switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0:
            if (!model.empty()) {
                const std::size_t index =
                    input.ConsumeIntegralInRange<std::size_t>(0, model.size() - 1);
                list.set(index, firstView);
                model[index] = first;
            }
            break;
        case 1: {
            // `from` may equal the size. The model shows that replace overwrites only existing
            // entries and never grows the list: size 3, from 2 and three texts change entry 2
            // alone.
            const std::size_t from = input.ConsumeIntegralInRange<std::size_t>(0, model.size());
            list.replace(from, given.views);
            for (std::size_t i = 0; i < given.texts.size() && from + i < model.size(); ++i) {
                model[from + i] = given.texts[i];
            }
            break;
        }
        case 2: {
            const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 20);
            // Entries added by growing read back as empty strings, matching model.resize.
            list.resize(count);
            model.resize(count);
            break;
        }
        case 3: {
            const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 20);
            list.assign(count, firstView);
            model.assign(count, first);
            break;
        }
        default:
            // push_back is only tried while the list is below kMaxSize, so the model never has to
            // say what happens past it.
            if (model.size() < CellTexts::kMaxSize) {
                list.push_back(firstView);
                model.push_back(first);
            }
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::array<CellTexts, kLists> lists;
    std::array<Model, kLists> models;
    std::array<CompactText, kCaptions> captions;
    std::array<std::string, kCaptions> captionModels;
    auto packer = std::make_unique<CellTexts::Packer>();

    while (input.remaining_bytes() > 0) {
        const std::size_t a = input.ConsumeIntegralInRange<std::size_t>(0, kLists - 1);
        const std::size_t b = input.ConsumeIntegralInRange<std::size_t>(0, kLists - 1);
        switch (input.ConsumeIntegralInRange(0, 9)) {
            case 0: {
                Model texts = consumeTexts(input);
                // The same texts are packed through the shared packer when one exists, or built
                // directly otherwise; both must read back alike.
                lists[a] = packer ? packer->pack(viewsOf(texts)) : CellTexts(viewsOf(texts));
                models[a] = std::move(texts);
                break;
            }
            case 1: {
                Model texts = consumeTexts(input);
                lists[a] = CellTexts(texts);
                models[a] = std::move(texts);
                break;
            }
            case 2:
                lists[a] = lists[b];  // a list assigned to itself too
                models[a] = models[b];
                break;
            case 3:
                if (a != b) {
                    // The moved-from list and model are reset to empty explicitly, so the checks
                    // below never depend on a moved-from state.
                    lists[a] = std::move(lists[b]);
                    models[a] = std::move(models[b]);
                    lists[b] = CellTexts();
                    models[b].clear();
                }
                break;
            case 4:
                changeList(input, lists[a], models[a]);
                break;
            case 5:
                // The packer goes, or a new one comes; its lists stay.
                packer = packer ? nullptr : std::make_unique<CellTexts::Packer>();
                break;
            case 6: {
                const std::size_t c = a % kCaptions;
                captionModels[c] = consumeText(input);
                captions[c] = CompactText(viewOf(captionModels[c]));
                break;
            }
            case 7: {
                const std::size_t c = a % kCaptions;
                const std::size_t d = b % kCaptions;
                if (input.ConsumeBool()) {
                    captions[c] = captions[d];  // a caption assigned to itself too
                    captionModels[c] = captionModels[d];
                } else if (c != d) {
                    captions[c] = std::move(captions[d]);
                    captionModels[c] = std::move(captionModels[d]);
                    captions[d] = CompactText();
                    captionModels[d].clear();
                }
                break;
            }
            case 8: {
                // A copy made from a list and then changed leaves the list as it was.
                CellTexts copy(lists[a]);
                Model copyModel = models[a];
                changeList(input, copy, copyModel);
                checkList(copy, copyModel);
                break;
            }
            default:
                if (!models[a].empty()) {
                    // A caption made from a list's own text.
                    const std::size_t c = b % kCaptions;
                    // The caption is built from a view into the list's storage, and it must stay
                    // correct after that list is later changed or dropped.
                    captions[c] = CompactText(lists[a][0]);
                    captionModels[c] = models[a][0];
                }
                break;
        }
        // All lists and captions are checked after every step, not just the one changed, so damage
        // to a neighbour is seen at once.
        for (std::size_t i = 0; i < kLists; ++i) {
            checkList(lists[i], models[i]);
        }
        for (std::size_t i = 0; i < kCaptions; ++i) {
            orv::fuzz::require(captions[i].view() == captionModels[i] &&
                                   captions[i].size() == captionModels[i].size(),
                               "a caption reads back as given", captionModels[i]);
        }
    }
    return 0;
}
