# Library and program sources compiled on their own although VARDOLIN_UNITY
# is on (paths below the source folder). Each defines file-level helpers
# (anonymous namespace or static) whose names are also defined by another
# file of its target, or uses such a name, so that it does not compile in
# one translation unit with that file. A new file whose helpers clash with
# those of a file in its batch fails to compile with "redefinition of" or
# "is ambiguous" naming it; add it here (or give its helpers distinct names).
# Three stand alone for the linker instead: src/lp/bridge/bridge.cpp,
# src/run/driver/run_driver.cpp and src/run/driver/sddp_step.cpp call the
# LP layer that each program chooses by the library it links (COIN-OR or
# CPLEX), so a test program that links their library for another file must
# not pull them in with that file's batch.
set(VARDOLIN_NO_UNITY
    src/area/profiles/temperature_archive.cpp
    src/area/weektable/week_table.cpp
    src/assembly/coupling/coupled_tables.cpp
    src/assembly/endvalues/end_values.cpp
    src/assembly/numerics/coupled_numerics.cpp
    src/assembly/startres/start_dialog.cpp
    src/assembly/startres/start_reservoir.cpp
    src/config/penalty/penalty_file.cpp
    src/h5/resfile/resfile_write.cpp
    src/h5/write/h5_write_attribute.cpp
    src/hydro/input/hydro_input.cpp
    src/hydro/onereservoir/detd_limits.cpp
    src/hydro/onereservoir/input_checks.cpp
    src/inflow/discretise/discretise.cpp
    src/inflow/fit/fit.cpp
    src/inflow/modelfile/model_file.cpp
    src/inflow/noise/residual_noise.cpp
    src/inflow/parameters/inflow_parameters.cpp
    src/inflow/readback/readback.cpp
    src/inflow/regression/regression.cpp
    src/inflow/residualfile/residual_file.cpp
    src/inflow/simulation/simulation.cpp
    src/lp/bridge/bridge.cpp
    src/market/contracts/contract_profiles.cpp
    src/market/export/export_series.cpp
    src/market/residual/residual_files.cpp
    src/market/steps/price_steps.cpp
    src/market/steps/weekly_pattern.cpp
    src/price/periods/load_period_files.cpp
    src/price/pricefile/price_file.cpp
    src/price/series/price_series.cpp
    src/restrictions/constraints/constraints_file.cpp
    src/restrictions/model/dyn_model.cpp
    src/results/detsim/detsim_curve_readers.cpp
    src/results/detsim/detsim_declare.cpp
    src/results/detsim/detsim_output.cpp
    src/results/detsim/detsim_packages.cpp
    src/results/detsim/detsim_readers.cpp
    src/results/detsim/detsim_road2.cpp
    src/results/detsim/detsim_week_reader.cpp
    src/results/enmres/enmres_create.cpp
    src/results/readback/enmres_description_readers.cpp
    src/results/readback/period_aggregation.cpp
    src/results/readback/resseries_catalogue.cpp
    src/results/readback/resseries_convert.cpp
    src/results/readback/resseries_read.cpp
    src/results/readback/series_cache.cpp
    src/results/writers/area_results.cpp
    src/results/writers/description_tables.cpp
    src/run/driver/coupled_step.cpp
    src/run/driver/run_driver.cpp
    src/run/driver/sddp_step.cpp
    src/run/driver/week_source.cpp
    src/sddp/backward/backward_stage.cpp
    src/sddp/master/master_worker.cpp
    src/sddp/packs/result_pack.cpp
    src/sddp/reports/tavo_export.cpp
    src/sddp/reports/tavo_water_values.cpp
    src/sddp/runhooks/real_stage_week.cpp
    src/sddp/seam/one_reservoir_stage.cpp
    src/series/compact/series_compact.cpp
    src/series/compact/week_blocks.cpp
    src/series/convert/series_convert.cpp
    src/series/fold/calendar_fold.cpp
    src/series/wind/area_wind.cpp
    src/series/wind/area_wind_series.cpp
    src/series/wind/series_wind.cpp
    src/series/wind/wind_file.cpp
    src/series/wind/wind_list.cpp
    src/skarvel/hourvalues/hour_values.cpp
    src/skarvel/sources/price_sources.cpp
    src/skarvel/store/price_store.cpp
    src/stage/results/period_values.cpp
    src/stage/results/week_results.cpp
    src/stage/solve/lp_sol.cpp
    src/stage/solve/stage_input.cpp
    src/util/trace/trace.cpp
    src/watervalues/price_levels/price_levels.cpp
    src/watervalues/selection/default_watercourses.cpp
    src/watervalues/vverd/vverd_batch.cpp
)

# Libraries whose batches hold the files of one folder only: the test
# programs of the SDDP link the library for the folder they test without
# the LP layer that the library's other folders call.
set(VARDOLIN_UNITY_BY_FOLDER vardolin_sddp)
