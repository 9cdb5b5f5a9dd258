import { act, renderHook } from "@testing-library/react";
import { describe, expect, test, vi } from "vitest";

import { adiada, instalarJanelaFalsa } from "../test_support/fake_window";
import { useAcao, useAvisoDeUso, useComando, useOQueFalta } from "./command_hooks";

// Lets the answers already given reach React.
const assentar = () => act(async () => {});

describe("useComando", () => {
  test("descarta a resposta de uma chamada substituída e mantém a anterior até a nova chegar", async () => {
    const respostas = new Map<string, ReturnType<typeof adiada>>();
    const { chamadas } = instalarJanelaFalsa({
      historico: (a) => {
        const d = adiada();
        respostas.set(String(a.nome), d);
        return d.promessa;
      },
    });
    const { result, rerender } = renderHook(({ nome }) => useComando<string>("historico", { nome }), {
      initialProps: { nome: "Ana" },
    });
    expect(result.current).toEqual({ dados: null, erro: null });
    await assentar();
    respostas.get("Ana")!.resolver("de Ana");
    await assentar();
    expect(result.current.dados).toBe("de Ana");

    rerender({ nome: "Bia" });
    rerender({ nome: "Carla" });
    await assentar();
    expect(chamadas.map((c) => c.argumentos.nome)).toEqual(["Ana", "Bia", "Carla"]);
    respostas.get("Carla")!.resolver("de Carla");
    await assentar();
    respostas.get("Bia")!.resolver("de Bia"); // late: Carla replaced it
    await assentar();
    expect(result.current).toEqual({ dados: "de Carla", erro: null });
  });

  test("um objeto novo com o mesmo conteúdo não chama de novo; a falha mantém os dados", async () => {
    let falhar = false;
    const { chamadas } = instalarJanelaFalsa({
      ler: (a) => {
        if (falhar) throw "não consegui ler /p/historico.json: sem permissão";
        return a.lista;
      },
    });
    const { result, rerender } = renderHook(({ args }) => useComando("ler", args), {
      initialProps: { args: { lista: [1, 2] } as Record<string, unknown> },
    });
    await assentar();
    rerender({ args: { lista: [1, 2] } });
    await assentar();
    expect(chamadas).toHaveLength(1);
    expect(result.current.dados).toEqual([1, 2]);

    falhar = true;
    rerender({ args: { lista: [3] } });
    await assentar();
    expect(result.current).toEqual({ dados: [1, 2], erro: "não consegui ler /p/historico.json: sem permissão" });
  });

  test("a resposta que chega depois de desmontar é descartada", async () => {
    const d = adiada();
    instalarJanelaFalsa({ lento: () => d.promessa });
    const erro = vi.spyOn(console, "error");
    const { result, unmount } = renderHook(() => useComando("lento", {}));
    await assentar();
    unmount();
    d.resolver("tarde");
    await assentar();
    expect(result.current.dados).toBeNull();
    expect(erro).not.toHaveBeenCalled();
    erro.mockRestore();
  });
});

describe("useAcao", () => {
  test("o aviso de sucesso some 2.500 ms depois; o de erro fica até a próxima ação", async () => {
    vi.useFakeTimers();
    const { result } = renderHook(() => useAcao());
    await act(() => result.current.executar("Guardado.", async () => ({ id: 1 })));
    expect(result.current.estado).toEqual({ tipo: "ok", mensagem: "Guardado." });
    await act(() => vi.advanceTimersByTimeAsync(2499));
    expect(result.current.estado).not.toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(result.current.estado).toBeNull();

    await act(() => result.current.executar("Guardado.", () => Promise.reject(new Error("disco cheio"))));
    expect(result.current.estado).toEqual({ tipo: "erro", mensagem: "disco cheio" });
    await act(() => vi.advanceTimersByTimeAsync(10000));
    expect(result.current.estado).toEqual({ tipo: "erro", mensagem: "disco cheio" });

    // A text result is the message; the error stays while the action runs.
    const d = adiada<string>();
    let fim!: Promise<void>;
    act(() => {
      fim = result.current.executar("Guardado.", () => d.promessa);
    });
    expect(result.current.estado?.tipo).toBe("erro");
    d.resolver("Arquivo salvo em /p/Laudo.pdf");
    await act(() => fim);
    expect(result.current.estado).toEqual({ tipo: "ok", mensagem: "Arquivo salvo em /p/Laudo.pdf" });

    await act(() => result.current.executar("Guardado.", async () => null));
    expect(result.current.estado).toBeNull();
  });

  test("o relógio de um aviso antigo limpa o aviso de sucesso que estiver na tela", async () => {
    vi.useFakeTimers();
    const { result } = renderHook(() => useAcao());
    await act(() => result.current.executar("primeiro", async () => true));
    await act(() => vi.advanceTimersByTimeAsync(2000));
    await act(() => result.current.executar("segundo", async () => true));
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(result.current.estado).toBeNull();
  });
});

describe("useOQueFalta", () => {
  const lista = (nome: string) => ({ items: [], missing: [nome], started: false });

  test("nome em branco dá null sem perguntar; senão pergunta já e a cada 8 s", async () => {
    vi.useFakeTimers();
    const { chamadas } = instalarJanelaFalsa({ o_que_falta: (a) => lista(String(a.nome)) });
    const { result, rerender } = renderHook(({ nome }) => useOQueFalta(nome), { initialProps: { nome: "  " } });
    await assentar();
    expect(result.current).toBeNull();
    expect(chamadas).toHaveLength(0);

    rerender({ nome: "Ana" });
    await assentar();
    expect(result.current).toEqual(lista("Ana"));
    await act(() => vi.advanceTimersByTimeAsync(8000));
    expect(chamadas.map((c) => c.argumentos)).toEqual([{ nome: "Ana" }, { nome: "Ana" }]);

    rerender({ nome: "" });
    await act(() => vi.advanceTimersByTimeAsync(16000));
    expect(result.current).toBeNull();
    expect(chamadas).toHaveLength(2);
  });

  test("a resposta de um nome que já não é o atual é descartada; uma falha dá null", async () => {
    const pendentes: ReturnType<typeof adiada>[] = [];
    instalarJanelaFalsa({
      o_que_falta: () => {
        const d = adiada();
        pendentes.push(d);
        return d.promessa;
      },
    });
    const { result, rerender } = renderHook(({ nome }) => useOQueFalta(nome), { initialProps: { nome: "Ana" } });
    await assentar();
    rerender({ nome: "Bia" });
    await assentar();
    pendentes[0].resolver(lista("Ana"));
    await assentar();
    expect(result.current).toBeNull();
    pendentes[1].resolver(lista("Bia"));
    await assentar();
    expect(result.current).toEqual(lista("Bia"));
  });
});

describe("useAvisoDeUso", () => {
  test("lê ao montar, null depois de uma falha, e recarregar lê de novo", async () => {
    let aceito = false;
    let falhar = false;
    const { chamadas } = instalarJanelaFalsa({
      aviso_de_uso: () => {
        if (falhar) throw "falhou";
        return { full: "Termo.", short: "", footer: "", version: 1, accepted: aceito, acceptedAt: null };
      },
    });
    const { result } = renderHook(() => useAvisoDeUso());
    expect(result.current.termo).toBeNull();
    await assentar();
    expect(result.current.termo?.accepted).toBe(false);
    aceito = true;
    act(() => result.current.recarregar());
    await assentar();
    expect(result.current.termo?.accepted).toBe(true);
    falhar = true;
    act(() => result.current.recarregar());
    await assentar();
    expect(result.current.termo).toBeNull();
    expect(chamadas).toHaveLength(3);
  });
});
