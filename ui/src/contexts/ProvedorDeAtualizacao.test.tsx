import { act, fireEvent, render, screen } from "@testing-library/react";
import { expect, test, vi } from "vitest";

import { adiada, instalarJanelaFalsa, type Responder } from "../test_support/fake_window";
import {
  BarraDeAtualizacao,
  INTERVALO_DE_PROCURA_MS,
  PRIMEIRA_PROCURA_MS,
  ProvedorDeAtualizacao,
  useAtualizacao,
  type ContextoDeAtualizacao,
} from "./ProvedorDeAtualizacao";

const assentar = () => act(async () => {});

let contexto: ContextoDeAtualizacao;
function Espiao() {
  contexto = useAtualizacao();
  return null;
}

function montar(respostas: Record<string, Responder>) {
  vi.useFakeTimers();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  const janela = instalarJanelaFalsa(respostas);
  render(
    <ProvedorDeAtualizacao>
      <Espiao />
      <BarraDeAtualizacao />
    </ProvedorDeAtualizacao>,
  );
  return janela;
}

const verificacoes = (chamadas: { nome: string }[]) => chamadas.filter((c) => c.nome === "plugin:updater|check").length;
const OFERTA = { version: "2.2.0", currentVersion: "2.1.3", date: null, body: "Notas." };

test("as procuras automáticas: 15 s e depois a cada 6 h desde a montagem, falhando em silêncio", async () => {
  let falhar = true;
  const { chamadas } = montar({
    "plugin:updater|check": () => {
      if (falhar) throw "sem rede";
      return null;
    },
  });
  await act(async () => vi.advanceTimersByTime(PRIMEIRA_PROCURA_MS - 1));
  expect(verificacoes(chamadas)).toBe(0);
  await act(async () => vi.advanceTimersByTime(1));
  expect(verificacoes(chamadas)).toBe(1);
  expect(contexto.estado).toEqual({ fase: "parado" });

  falhar = false;
  await act(async () => contexto.procurar(true));
  expect(contexto.estado).toEqual({ fase: "em-dia" });
  // Nothing newer on an automatic check: "em-dia" stays.
  await act(async () => vi.advanceTimersByTime(INTERVALO_DE_PROCURA_MS - PRIMEIRA_PROCURA_MS));
  expect(verificacoes(chamadas)).toBe(3);
  expect(contexto.estado).toEqual({ fase: "em-dia" });
  expect(document.querySelector(".aviso-atualizacao")).toBeNull();

  falhar = true;
  await act(async () => contexto.procurar(true));
  expect(contexto.estado).toEqual({
    fase: "falhou",
    mensagem: "Não deu para procurar atualização agora (sem rede). O app continua funcionando; tente mais tarde.",
  });
});

test("uma versão nova baixa sozinha, mostra a barra, e instala uma vez só", async () => {
  const download = adiada();
  const instalacao = adiada();
  const { chamadas } = montar({
    "plugin:updater|check": () => OFERTA,
    "plugin:updater|download": () => download.promessa,
    "plugin:updater|install": () => instalacao.promessa,
    "plugin:process|restart": () => null,
  });
  await act(async () => vi.advanceTimersByTime(PRIMEIRA_PROCURA_MS));
  expect(contexto.estado).toEqual({ fase: "baixando", versao: "2.2.0" });
  expect(document.querySelector(".aviso-atualizacao")).toBeNull();
  // One check at a time.
  await act(async () => contexto.procurar(true));
  expect(verificacoes(chamadas)).toBe(1);

  await act(async () => download.resolver(null));
  expect(contexto.estado).toEqual({ fase: "pronta", versao: "2.2.0", notas: "Notas." });
  expect(document.querySelector(".aviso-atualizacao span")?.textContent).toBe("Versão 2.2.0 pronta.");
  const botao = screen.getByText("Atualizar e reiniciar") as HTMLButtonElement;
  expect(botao.title).toBe("Fecha o app, instala a versão nova e abre de novo. Leva poucos segundos.");

  fireEvent.click(botao);
  await assentar();
  expect((screen.getByText("Instalando…") as HTMLButtonElement).disabled).toBe(true);
  fireEvent.click(screen.getByText("Instalando…"));
  await act(async () => instalacao.resolver(null));
  expect(chamadas.map((c) => c.nome).filter((n) => n !== "plugin:updater|check")).toEqual([
    "plugin:updater|download",
    "plugin:updater|install",
    "plugin:process|restart",
  ]);
  // With a package held no further check runs.
  await act(async () => vi.advanceTimersByTime(INTERVALO_DE_PROCURA_MS));
  expect(verificacoes(chamadas)).toBe(1);
});

test("a instalação que falha fica em falhou, sem barra", async () => {
  montar({
    "plugin:updater|check": () => OFERTA,
    "plugin:updater|download": () => null,
    "plugin:updater|install": () => {
      throw "a pasta não pôde ser trocada";
    },
  });
  await act(async () => contexto.procurar(false));
  await act(async () => contexto.instalar());
  expect(contexto.estado).toEqual({
    fase: "falhou",
    mensagem: "A versão 2.2.0 não instalou (a pasta não pôde ser trocada). Feche e abra o app para tentar de novo.",
  });
  expect(document.querySelector(".aviso-atualizacao")).toBeNull();
});

test("useAtualizacao fora do provedor", () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  expect(() => render(<Espiao />)).toThrow("useAtualizacao fora do ProvedorDeAtualizacao");
});
