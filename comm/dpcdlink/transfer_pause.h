// DpcdLink's pauses between transfers, on the option DelayTime. A negative
// delay would be an endless wait, so it waits not at all.
#pragma once

// DelayTime milliseconds.
void PauseDelayTime();
// PauseDelayTime while WaitDelayTimeAfterSendData is set.
void PauseAfterSending();
