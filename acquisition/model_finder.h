#pragma once
// Which logger is really on the line, told from the text a read collected
// without cutting a frame from it: the wrong model chosen leaves the reader
// looking for the other model's delimiter. No port and no widgets here.
#include <QString>
#include <optional>

struct ModelGuess {
  qint16 loggerModel = 0;  // kLoggerRQG7 or kLoggerRQM9
  qint32 baud = 0;         // that model's own line speed
};

// The model whose frames `text` holds: at least two whole frames between
// delimiters, every one of them shaped as that model sends it (RQ-G7: an A/F
// number ended by CR LF; RQ-M9: lambda with three decimals or a not-ready
// report, ended by a lone CR). Nothing when the text fits neither, such as
// noise from a line at the wrong speed.
std::optional<ModelGuess> ModelFittingText(const QString& text);

// The question put to the user when `guess` fits the text and the chosen
// model does not. `lead` is what the read says first ("Not receiving data.").
QString ModelSwitchQuestion(const QString& lead, const ModelGuess& guess);
