// The machine's side of its two interfaces, with a format and an editor of the test's own: which
// changes reach the editor (each meter parameter through one call, nothing else), the meter's rate,
// the mono flag, and where the hiss seed comes from.
#include "core/tape_machine.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "dsp/hiss_seed.h"

namespace ferrox {
namespace {

// Plays the format's part for the machine under test. Values start at the table's defaults and the
// edit calls are dropped, so a stored value changes only when a test writes the array. Each test
// declares it ahead of the machine, so it is destroyed after it.
class StoredValues final : public FormatLink {
  public:
    StoredValues() {
        // Indexed by id, not by row position, so the table's order does not matter; an id without
        // a row would keep the 0 from the member's initialiser.
        for (const ParameterRow& row : kParameterTable)
            values[static_cast<std::size_t>(row.id)] = row.defaultValue;
    }
    float parameterValue(ParameterId id) const override { return values[static_cast<std::size_t>(id)]; }
    void beginEdit(ParameterId) override {}
    void performEdit(ParameterId, float) override {}
    void endEdit(ParameterId) override {}
    void setTypedValue(ParameterId, float) override {}

    std::array<float, kParameterIdCount> values{};
};

// Keeps calls in order of arrival, repeats included, so a doubled or stray call shows up in the
// list's size.
class RecordingEditor final : public EditorLink {
  public:
    MeterFeed& meterFeed() override { return feed; }
    void meterParameterChanged(ParameterId id, float value) override { meterChanges.emplace_back(id, value); }
    void setVuSampleRate(double sampleRate) override { rates.push_back(sampleRate); }

    MeterFeed feed;
    std::vector<std::pair<ParameterId, float>> meterChanges;
    std::vector<double> rates;
};

TEST(TapeMachine, EachMeterParameterReachesTheEditorThroughOneCallAndNothingElseDoes) {
    StoredValues values;
    RecordingEditor editor;
    TapeMachine machine(kEditionWithEditor, values, 1);
    machine.attachEditor(&editor);
    for (const ParameterRow& row : kParameterTable) {
        SCOPED_TRACE(row.name);
        // Emptied for every row, so the size checked below counts this row's call alone.
        editor.meterChanges.clear();
        // Stored before the machine is told, so the store and the argument agree whichever of them
        // it reads.
        values.values[static_cast<std::size_t>(row.id)] = 0.75f;
        machine.parameterChanged(row.id, 0.75f);
        if (row.group == ParameterGroup::meter) {
            // Has to stop the test on failure, since the next lines index the first entry.
            ASSERT_EQ(editor.meterChanges.size(), 1u);
            EXPECT_EQ(editor.meterChanges[0].first, row.id);
            EXPECT_EQ(editor.meterChanges[0].second, 0.75f);
        } else {
            EXPECT_TRUE(editor.meterChanges.empty());
        }
    }
}

TEST(TapeMachine, MeterIsDesignedForTheLastUsableRateAndHearsTheMonoFlag) {
    StoredValues values;
    RecordingEditor editor;
    TapeMachine machine(kEditionWithEditor, values, 1);
    machine.setMonoMetering(true);  // before any editor: nowhere to go, and no fault
    machine.attachEditor(&editor);
    machine.sampleRateChanged(96000.0f);
    machine.sampleRateChanged(0.0f);
    // The rate of 0 is not passed on: it makes the editor hear 96000 a second time.
    EXPECT_EQ(editor.rates, (std::vector<double>{96000.0, 96000.0}));

    machine.setMonoMetering(true);
    EXPECT_TRUE(editor.feed.monoMetering.load());
    // Switching both ways matters, as a flag nobody writes would satisfy one of the two checks.
    machine.setMonoMetering(false);
    EXPECT_FALSE(editor.feed.monoMetering.load());

    machine.attachEditor(nullptr);
    machine.parameterChanged(ParameterId::vuRef, 0.0f);  // detached: the editor hears nothing more
    machine.sampleRateChanged(48000.0f);
    // Never cleared in this test, so it also shows that rate and mono calls send no meter
    // parameter.
    EXPECT_TRUE(editor.meterChanges.empty());
    EXPECT_EQ(editor.rates.size(), 2u);
}

TEST(TapeMachine, SeedsItsHissItselfUnlessGivenASeed) {
    StoredValues values;
    // Compared by difference, since machines built by earlier tests may already have raised the
    // count.
    const std::uint32_t before = hissInstancesSeeded();
    const TapeMachine given(kPlainEdition, values, 12345u);
    EXPECT_EQ(given.processor().hissState(), 12345u);
    EXPECT_EQ(hissInstancesSeeded(), before);

    const TapeMachine first(kPlainEdition, values);
    const TapeMachine second(kPlainEdition, values);
    EXPECT_EQ(hissInstancesSeeded(), before + 2);
    EXPECT_NE(first.processor().hissState(), second.processor().hissState());
}

}  // namespace
}  // namespace ferrox
