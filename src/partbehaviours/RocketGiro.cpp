#include "partbehaviours/RocketGiro.h"
