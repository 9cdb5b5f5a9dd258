import { act, fireEvent, render, screen } from "@testing-library/react";
import { expect, test, vi } from "vitest";

import { instalarJanelaFalsa } from "../test_support/fake_window";
import { escolherLaudos, LerComIa } from "./LerComIa";

test("sem modelo configurado o bloco mostra o texto desligado e nenhum botão", async () => {
  instalarJanelaFalsa({ ia_configurada: () => false });
  const { container } = render(<LerComIa lendo={false} aoLer={() => {}} descricao="Descrição." />);
  // Before the answer the button is there.
  expect(screen.getByRole("button").textContent).toBe("Ler laudo com IA (PDF ou foto)…");
  await act(async () => {});
  const bloco = container.querySelector(".ler-com-ia.sem-chave")!;
  expect(bloco.querySelector("strong")?.textContent).toBe("Leitura do laudo por IA desligada");
  expect(bloco.textContent).toContain("Informe a chave do OpenRouter em Configurações → Leitura do laudo por imagem");
  expect(container.querySelector("button")).toBeNull();
});

test("com modelo: o botão chama a leitura e fica desligado enquanto lê", async () => {
  instalarJanelaFalsa({ ia_configurada: () => true });
  const aoLer = vi.fn();
  const { container, rerender } = render(<LerComIa lendo={false} aoLer={aoLer} descricao="Descrição." />);
  await act(async () => {});
  fireEvent.click(screen.getByRole("button"));
  expect(aoLer).toHaveBeenCalledTimes(1);
  expect(container.querySelector(".ler-com-ia:not(.sem-chave) .nota")?.textContent).toBe("Descrição.");
  rerender(<LerComIa lendo aoLer={aoLer} descricao="Descrição." />);
  const botao = screen.getByRole("button") as HTMLButtonElement;
  expect([botao.textContent, botao.disabled]).toEqual(["Lendo o laudo…", true]);
});

test("o diálogo: vários arquivos, o filtro Laudo; um caminho vira lista, nada escolhido vira null", async () => {
  const respostas: unknown[] = [["/l/a.pdf", "/l/b.jpg"], "/l/c.pdf", null, []];
  const { chamadas } = instalarJanelaFalsa({ "plugin:dialog|open": () => respostas.shift() });
  const escolhas = [];
  for (let i = 0; i < 4; i++) escolhas.push(await escolherLaudos("Título", ["pdf", "png"]));
  expect(escolhas).toEqual([["/l/a.pdf", "/l/b.jpg"], ["/l/c.pdf"], null, null]);
  expect(chamadas[0].argumentos).toEqual({
    multiple: true,
    title: "Título",
    filters: [{ name: "Laudo", extensions: ["pdf", "png"] }],
  });
});
