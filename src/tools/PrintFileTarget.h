#pragma once

#include <QString>

// The file a print job writes: the job writes a temporary file beside it,
// which replaces the target only when the whole job has been written, so
// a failed or cancelled print leaves the target as it was.
class PrintFileTarget
{
public:
    explicit PrintFileTarget(const QString &target);
    ~PrintFileTarget();

    PrintFileTarget(const PrintFileTarget &) = delete;
    PrintFileTarget &operator=(const PrintFileTarget &) = delete;

    // Where the job writes (the target itself when its folder takes no
    // temporary file).
    QString temporaryPath() const { return _temporary; }
    // Puts the written file in the target's place.
    bool commit(QString *error);

private:
    QString _target;
    QString _temporary;
    bool _committed = false;
};
