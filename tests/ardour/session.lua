-- One step of an edition's check in a headless Ardour session (run by tests/ardour/run.sh through
-- ardour7-lua, one process per step: session_lib.lua): the plug-in from the scanner's cache on a
-- stereo track, its parameter table, renders of its hiss at two "Hiss dB" settings, a distinctive
-- state saved with the session, the session loaded again and the state read back, one more render.
-- Arguments: STEP MODE SESSION_DIR PLUGIN_NAME EDITION NAMES DEFAULTS HISS_DB_INDEX HISS_ON_INDEX
-- (NAMES and DEFAULTS separated by "|"). Prints "PASS ..." / "FAIL ...", "RENDER ..." and "DONE STEP".

local step, mode, dir, plugin_name, edition = arg[1], arg[2], arg[3], arg[4], arg[5]
local hiss_db, hiss_on = tonumber(arg[8]), tonumber(arg[9])
local lib = dofile(debug.getinfo(1, "S").source:match("^@(.-)[^/]*$") .. "session_lib.lua")(edition, dir)
local result, param = lib.result, lib.param
local names, defaults = lib.split(arg[6]), lib.split(arg[7])
local count = #names

local check = {
	snapshot = "ardour-check",
	count = count,
	quiet_tag = "hiss-0.5",
	loud_tag = "hiss-1.0",
	restored = "state restored from the saved session",
	-- The values travel as 32-bit floats in the plug-in's own state chunk.
	close = function(a, b) return math.abs(a - b) <= 1e-6 end,
}

-- A state no default shares: every value different, with the hiss on and loud enough to measure.
function check.state_value(i)
	if i == hiss_on then return 1.0 end
	if i == hiss_db then return 0.9 end
	return 0.05 + 0.9 * ((i * 0.618034) % 1.0)
end

function check.make(session)
	local proc = ARDOUR.LuaAPI.new_plugin(session, plugin_name, ARDOUR.PluginType.LXVST, "")
	if not result(not proc:isnil(), "Ardour made \"" .. plugin_name .. "\" from its plug-in cache") then return nil end
	return proc
end

function check.inspect(proc)
	local plug = proc:to_insert():plugin(0)
	local info = plug:get_info()
	result(info.creator == "Mossgate Lab" and info.n_inputs:n_audio() == 2 and info.n_outputs:n_audio() == 2,
		"maker \"" .. info.creator .. "\", " .. info.n_inputs:n_audio() .. " in, " ..
		info.n_outputs:n_audio() .. " out")
	local table_ok = plug:parameter_count() == count
	local mismatch = ""
	for i = 0, count - 1 do
		local name, value = plug:parameter_label(i), param(proc, i)
		local _, refs = plug:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
		local pd = refs[2]
		if name ~= names[i + 1] or math.abs(value - tonumber(defaults[i + 1])) > 1e-6
			or pd.lower ~= 0 or pd.upper ~= 1 then
			table_ok = false
			mismatch = mismatch .. string.format(" [%d %q %g %g..%g]", i, name, value, pd.lower, pd.upper)
		end
	end
	result(table_ok, "parameter table: " .. count .. " parameters, names, defaults and range 0..1 as built"
		.. mismatch)
end

-- The hiss alone (no region on the track): its level follows "Hiss dB".
function check.quiet(proc) ARDOUR.LuaAPI.set_processor_param(proc, hiss_db, 0.5) end
function check.loud(proc) ARDOUR.LuaAPI.set_processor_param(proc, hiss_db, 1.0) end

lib.step(step, mode, check)
