/* Resource identifiers of the Windows tests' fixture icons (fixtures.rc), shared with the tests. */
#pragma once

/* Icon groups, each with one 16 x 16 image. */
#define FIXTURE_ALPHA_ZERO_GROUP 201
#define FIXTURE_ONE_ALPHA_GROUP 202
#define FIXTURE_MONOCHROME_GROUP 203
/* A group that the executable does not have. */
#define FIXTURE_MISSING_GROUP 299
