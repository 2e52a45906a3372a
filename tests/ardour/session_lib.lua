-- Shared by the headless Ardour sessions (tests/ardour/session.lua, tests/lv2/ardour_session.lua):
-- "|" lists, PASS/FAIL lines, a control input's value, exports, and running one session's work.
-- Load with dofile and call with the edition's name, the session folder and the export preset's id.

return function(edition, dir, preset)
	local lib = {}
	local export_frames = 96000 -- two seconds at 48 kHz

	function lib.split(text)
		local list = {}
		for item in string.gmatch(text, "[^|]+") do list[#list + 1] = item end
		return list
	end

	function lib.result(ok, what)
		print((ok and "PASS " or "FAIL ") .. edition .. ": " .. what)
		return ok
	end

	-- The value of the control input at position i (Ardour counts control inputs only here).
	function lib.param(proc, i)
		local ok = false
		return ARDOUR.LuaAPI.get_processor_param(proc, i, ok)
	end

	-- Each export gets an exporter of its own, released before the next is made: two of Ardour's simple
	-- exporters alive in one session, or one used twice, corrupt its export state.
	function lib.export(session, tag)
		local e = session:simple_export()
		e:set_name(tag)
		e:set_folder(dir .. "/out")
		e:set_range(0, export_frames)
		local ok = e:set_preset(preset) and e:check_outputs() and e:run_export()
		e = nil
		collectgarbage()
		collectgarbage()
		if lib.result(ok, "exported " .. tag) then print("EXPORT " .. tag .. " " .. dir .. "/out/" .. tag .. ".wav") end
	end

	-- Each session's work runs in a function of its own and the collector runs before the session is
	-- closed: a reference Lua still held to a route or plug-in would otherwise outlive its session.
	function lib.run(step)
		local opened = step()
		collectgarbage()
		collectgarbage()
		if opened then close_session() end
		return opened
	end

	return lib
end
