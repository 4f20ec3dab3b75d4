#pragma once
// The sound played when a mail was sent.
#include <QString>

// Plays "EmailSent.wav" of AFolder, when it is there, without waiting for it; a machine
// without a sound device stays silent, without a message. Answers whether the file was
// there to play.
bool PlaySentSound(const QString& AFolder);
