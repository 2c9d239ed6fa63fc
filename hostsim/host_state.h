// What the substitute host keeps of its drawings beside the drawing store: entities and their
// data, lists, groups, fill regions, style tables, settings, search conditions,
// the user's input with cursor figures and previews, and the export's writes. One object per host, owned by
// the host, gone with it.
#pragma once

#include "hostsim/sim_dimension.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_entity_ops.h"
#include "hostsim/sim_groups.h"
#include "hostsim/sim_images.h"
#include "hostsim/sim_input.h"
#include "hostsim/sim_lists.h"
#include "hostsim/sim_regions.h"
#include "hostsim/sim_search.h"
#include "hostsim/sim_settings.h"
#include "hostsim/sim_styles.h"
#include "hostsim/sim_symbols.h"
#include "hostsim/sim_views.h"

namespace hostsim {

struct HostState {
    SimEntities entities;
    SimEntityOps entityOps;
    SimLists lists;
    SimGroups groups;
    SimRegions regions;
    SimHostStyles styles;
    SimSettings settings;
    SimSearchState search;
    SimDimensionState dimension;
    SimImages images;
    SimInteraction interaction;
    SimViewState views;
    SimSymbols symbols;
};

}  // namespace hostsim
