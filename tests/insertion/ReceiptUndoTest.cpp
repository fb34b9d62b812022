#include "InsertionFixture.h"
