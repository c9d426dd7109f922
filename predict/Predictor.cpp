#include "predict/Predictor.h"

#include "predict/LibraryRandom.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

struct NetworkDeleter {
    void operator()(fann* ann) const { fann_destroy(ann); }
};
struct TrainingDataDeleter {
    void operator()(fann_train_data* data) const { fann_destroy_train(data); }
};
using NetworkHolder = std::unique_ptr<fann, NetworkDeleter>;
using TrainingDataHolder = std::unique_ptr<fann_train_data, TrainingDataDeleter>;

constexpr unsigned int layerCount = 3;
constexpr fann_type steepness = 1.0f;
constexpr fann_type bitFailLimit = 0.2f;
constexpr unsigned int noReports = 0;
constexpr float desiredError = 0.0f;

// The library writes its errors to stderr unless told otherwise; the program writes no log.
void silenceLibraryErrors()
{
    static std::once_flag once;
    std::call_once(once, [] { fann_set_error_log(nullptr, nullptr); });
}

void setOne(fann_type* row, int number, int first, int count)
{
    if (number >= 1 && number <= count)
        row[first + number - 1] = 1.0f;
}

void applySettings(fann* ann)
{
    fann_set_activation_steepness_hidden(ann, steepness);
    fann_set_activation_steepness_output(ann, steepness);
    fann_set_activation_function_hidden(ann, FANN_SIGMOID_SYMMETRIC);
    fann_set_activation_function_output(ann, FANN_SIGMOID_SYMMETRIC);
    fann_set_train_stop_function(ann, FANN_STOPFUNC_BIT);
    fann_set_bit_fail_limit(ann, bitFailLimit);
    fann_set_training_algorithm(ann, FANN_TRAIN_RPROP);
}

// The pass up to its initial weights; the caller holds the library's random state. A seed
// replaces the creation's reseed, so the weights depend on it alone.
void prepare(fann* ann, fann_train_data* data, const std::vector<DrawRecord>& draws,
             std::optional<unsigned int> seed)
{
    fillTrainingPairs(*data, draws);
    applySettings(ann);
    if (seed)
        std::srand(*seed);
    fann_init_weights(ann, data);
}

DrawScores trainAndRun(fann* ann, fann_train_data* data, const std::vector<DrawRecord>& draws,
                       CPassStats* stats)
{
    fann_train_on_data(ann, data, predictor::maxEpochs, noReports, desiredError);
    if (stats)
        stats->bitFail = fann_get_bit_fail(ann);

    DrawPattern newest = encodeDraw(draws[0]);
    const fann_type* output = fann_run(ann, newest.data());
    // The output belongs to the network and goes with it.
    DrawScores scores{};
    std::copy_n(output, predictor::patternSize, scores.begin());
    return scores;
}

} // namespace

void encodeDrawInto(const DrawRecord& draw, fann_type* row)
{
    std::fill_n(row, predictor::patternSize, 0.0f);
    for (int i = 0; i < lottery::redsPerDraw; ++i)
        setOne(row, draw[record::drawFirstRed + i], 0, predictor::redCount);
    setOne(row, draw[record::drawBlue], predictor::redCount, predictor::blueCount);
}

DrawPattern encodeDraw(const DrawRecord& draw)
{
    DrawPattern pattern;
    encodeDrawInto(draw, pattern.data());
    return pattern;
}

void fillTrainingPairs(fann_train_data& data, const std::vector<DrawRecord>& draws)
{
    for (int k = 0; k < predictor::pairCount; ++k) {
        encodeDrawInto(draws[k + 1], data.input[k]);
        encodeDrawInto(draws[k], data.output[k]);
    }
}

std::optional<DrawScores> scoreNextDraw(const std::vector<DrawRecord>& draws, CPassStats* stats,
                                        std::optional<unsigned int> seed)
{
    if (draws.size() < predictor::drawsPerPass)
        return std::nullopt;
    silenceLibraryErrors();

    // From the creation's reseed to the last initial weight, rand() belongs to this pass.
    std::unique_lock<std::mutex> randomState = lockLibraryRandom();
    // Declared in this order, the training set goes before the network, as the library's
    // examples free them.
    const NetworkHolder ann(fann_create_standard(layerCount, predictor::patternSize, predictor::patternSize,
                                                 predictor::patternSize));
    if (!ann)
        return std::nullopt;
    const TrainingDataHolder data(
        fann_create_train(predictor::pairCount, predictor::patternSize, predictor::patternSize));
    if (!data)
        return std::nullopt;
    prepare(ann.get(), data.get(), draws, seed);
    randomState.unlock();
    return trainAndRun(ann.get(), data.get(), draws, stats);
}
