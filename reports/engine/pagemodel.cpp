#include "reports/engine/pagemodel.h"
