-- vorn grammars in Neovim 0.7 to 0.10, without plugins: `.vorn` files get the filetype `vorn`,
-- and every buffer of it is attached to one `vorn lsp`, started with the first.
vim.api.nvim_create_autocmd({ "BufRead", "BufNewFile" }, {
  pattern = "*.vorn",
  command = "setfiletype vorn",
})
local vorn_client
vim.api.nvim_create_autocmd("FileType", {
  pattern = "vorn",
  callback = function(args)
    local client = vorn_client and vim.lsp.get_client_by_id(vorn_client)
    if not client or client.is_stopped() then
      vorn_client = vim.lsp.start_client({
        name = "vorn",
        cmd = { "vorn", "lsp" },
        root_dir = vim.fn.getcwd(),
      })
    end
    if vorn_client then
      vim.lsp.buf_attach_client(args.buf, vorn_client)
    end
    vim.bo[args.buf].commentstring = "// %s"
  end,
})
