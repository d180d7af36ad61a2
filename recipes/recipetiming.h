#pragma once

// The timing values that every recipe dialog and recipe button share, in milliseconds.
// The dialogs keep pointers to them and read them at each step, so a value written
// through any button's property applies to the next step everywhere. GUI thread only.
struct RecipeTiming
{
    // How long a list arrow is held before the list moves on by itself.
    static unsigned int repeatdelay;
    // Pause between two automatic steps of the recipe list.
    static unsigned int repeatspeed;
    // Pause between two scroll steps of a description.
    static unsigned int descriptionrepeatspeed;
    // How long a dialog waits for the owner's answer to a save, rewrite or load request
    // before it gives its buttons back to the operator with a warning. An owner that
    // never answers must not leave the dialog unusable.
    static int ownerAnswerLimitMs;
};
