// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/FileContents.h"

#include "support/TemporaryDirectory.h"

#include <cerrno>
#include <fstream>

#include <gtest/gtest.h>

using namespace nimbrel;

TEST(FileContents, ReadsEveryByteOrSaysWhichStepFailed)
{
    nimbrel::testing::TemporaryDirectory folder;
    // Longer than one read, with bytes a text reader might stop at or change.
    std::string bytes(20000, 'n');
    bytes[0] = '\0';
    bytes[9000] = '\r';
    bytes[19999] = '\xff';
    const auto file = folder.path() / "data";
    std::ofstream(file, std::ios::binary) << bytes;

    const FileContents read = FileContents::read(file);
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(read.bytes, bytes);

    // A file that tells no size is read to its end all the same.
    const FileContents status = FileContents::read("/proc/self/status");
    EXPECT_TRUE(status.ok());
    EXPECT_NE(status.bytes.find("\nPid:"), std::string::npos);

    const FileContents missing = FileContents::read(folder.path() / "absent");
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_TRUE(missing.openFailed);

    const FileContents directory = FileContents::read(folder.path());
    EXPECT_EQ(directory.error, EISDIR);
    EXPECT_FALSE(directory.openFailed);
    EXPECT_TRUE(directory.bytes.empty());
}
