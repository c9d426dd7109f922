/*
 * Trains one network with direct library calls and returns its scores, bit fail and epoch count,
 * as the expected result for the predictor's own pass. Sizes and limits are written as plain
 * numbers, so a change to the predictor's constants shows up as a difference.
 */
#include "ReferencePass.h"

namespace {

// Balls must be in range, since each is used as an index unchecked.
void writePattern(const DrawRecord& draw, fann_type* row)
{
    for (int i = 0; i < 49; ++i)
        row[i] = 0.0f;
    for (int i = 1; i <= 6; ++i)
        row[draw[i] - 1] = 1.0f;
    row[33 + draw[7] - 1] = 1.0f;
}

} // namespace

CReferencePass runReferencePass(const std::vector<DrawRecord>& draws, bool countEpochs)
{
    CReferencePass pass;
    fann* ann = fann_create_standard(3, 49, 49, 49);
    fann_train_data* data = fann_create_train(36, 49, 49);
    for (int k = 0; k < 36; ++k) {
        writePattern(draws[k + 1], data->input[k]);
        writePattern(draws[k], data->output[k]);
    }
    fann_set_activation_steepness_hidden(ann, 1.0f);
    fann_set_activation_steepness_output(ann, 1.0f);
    fann_set_activation_function_hidden(ann, FANN_SIGMOID_SYMMETRIC);
    fann_set_activation_function_output(ann, FANN_SIGMOID_SYMMETRIC);
    fann_set_train_stop_function(ann, FANN_STOPFUNC_BIT);
    fann_set_bit_fail_limit(ann, 0.2f);
    fann_set_training_algorithm(ann, FANN_TRAIN_RPROP);
    // Draws new weights scaled to the range of the inputs, so the rows must be filled before it.
    fann_init_weights(ann, data);
    if (!countEpochs)
        fann_train_on_data(ann, data, 1000000, 0, 0.0f);
    while (countEpochs && pass.epochs < 1000000) {
        fann_train_epoch(ann, data);
        ++pass.epochs;
        if (fann_get_bit_fail(ann) == 0)
            break;
    }
    pass.bitFail = fann_get_bit_fail(ann);
    fann_type newest[49];
    writePattern(draws[0], newest);
    // The result points into the network's memory, so it is copied before fann_destroy.
    const fann_type* out = fann_run(ann, newest);
    for (int i = 0; i < 49; ++i)
        pass.scores[i] = out[i];
    fann_destroy_train(data);
    fann_destroy(ann);
    return pass;
}
