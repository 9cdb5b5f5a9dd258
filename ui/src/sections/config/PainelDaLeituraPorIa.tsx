import { useEffect, useRef, useState } from "react";

import { invocar, mensagemDoErro } from "../../bridge/bridge";
import type { Prefs } from "../../bridge/types";
import { useComando } from "../../kit/command_hooks";
import { CampoNumerico } from "../../widgets/CampoNumerico";
import { LinhaDoLaudo } from "../../widgets/LinhaDoLaudo";
import { Painel } from "../../widgets/Painel";
import type { Gravar } from "./SecaoDeConfiguracoes";
import { MODELO_PADRAO_DA_IA, notaDaConexao, textoDaConexao } from "./settings_texts";

type Ia = Prefs["ia"];

// The language-model service that reads exam reports. The connection test
// always runs on what is stored: while something is changed, only saving
// is offered.
export function PainelDaLeituraPorIa({ ia, aoGravar }: { ia: Ia; aoGravar: Gravar }) {
  const [local, setLocal] = useState(ia.provider === "local");
  const [chave, setChave] = useState(ia.apiKey);
  const [modelo, setModelo] = useState(ia.model);
  const [endereco, setEndereco] = useState(ia.baseUrl);
  const [chaveVisivel, setChaveVisivel] = useState(false);
  const [testando, setTestando] = useState(false);
  const [modelos, setModelos] = useState<string[] | null>(null);
  const [erroDoTeste, setErroDoTeste] = useState<string | null>(null);
  const conversao = useComando<string>("conversao_de_foto", {});
  // A test answered after the settings changed speaks of the old ones.
  const rodada = useRef(0);

  // Every save of the section hands a new block: start again from it.
  useEffect(() => {
    rodada.current++;
    setLocal(ia.provider === "local");
    setChave(ia.apiKey);
    setModelo(ia.model);
    setEndereco(ia.baseUrl);
    setChaveVisivel(false);
    setTestando(false);
    setModelos(null);
    setErroDoTeste(null);
    return () => {
      rodada.current++;
    };
  }, [ia]);

  const candidato: Ia = {
    provider: local ? "local" : "openRouter",
    apiKey: chave.trim(),
    model: modelo.trim(),
    baseUrl: endereco.trim(),
  };
  const mudou =
    candidato.provider !== ia.provider ||
    candidato.apiKey !== ia.apiKey ||
    candidato.model !== ia.model ||
    candidato.baseUrl !== ia.baseUrl;

  const testar = () => {
    setModelos(null);
    setErroDoTeste(null);
    setTestando(true);
    const esta = rodada.current;
    invocar<string[]>("testar_ia").then(
      (lista) => {
        if (rodada.current !== esta) return;
        setModelos(lista);
        setTestando(false);
      },
      (e: unknown) => {
        if (rodada.current !== esta) return;
        setErroDoTeste(mensagemDoErro(e));
        setTestando(false);
      },
    );
  };

  return (
    <Painel
      titulo="Leitura do laudo por IA"
      acao={
        mudou ? (
          <button type="button" onClick={() => void aoGravar({ ia: candidato })}>
            Salvar
          </button>
        ) : (
          <button type="button" className="secundario" disabled={testando} onClick={testar}>
            {testando ? "Testando…" : "Testar conexão"}
          </button>
        )
      }
    >
      <p className="nota">
        O app pode preencher DEXA, ultrassom e exames de sangue a partir do PDF ou da foto do laudo. Nada é enviado
        sozinho: só quando você manda ler.
      </p>
      <fieldset className="sexo escolha-da-ia">
        <legend>Quem lê</legend>
        <label>
          <input type="radio" name="quem-le" checked={!local} onChange={() => setLocal(false)} />
          OpenRouter (internet)
        </label>
        <label>
          <input type="radio" name="quem-le" checked={local} onChange={() => setLocal(true)} />
          Servidor local (Ollama, LM Studio)
        </label>
      </fieldset>
      {local ? (
        <>
          <p className="nota">
            <strong>O laudo não sai deste computador.</strong> Abra o Ollama ou o LM Studio, baixe um modelo com visão e
            use aqui o mesmo nome que eles mostram.
          </p>
          <CampoNumerico
            texto
            rotulo="Endereço do servidor"
            dica="Em branco, usa o Ollama deste computador: http://localhost:11434/v1. O LM Studio costuma ouvir em http://localhost:1234/v1."
            valor={endereco}
            aoMudar={setEndereco}
          />
          <CampoNumerico
            texto
            rotulo="Modelo"
            dica="O nome exato do modelo, como llama3.2-vision ou qwen2.5vl:7b."
            valor={modelo}
            aoMudar={setModelo}
          />
          <p className="nota">
            Servidor local não lê PDF digitalizado: para esses, mande uma foto ou um JPEG. PDF com texto — como quase
            todo laudo de laboratório — funciona, porque o app extrai o texto aqui mesmo.
          </p>
        </>
      ) : (
        <>
          <label className="campo">
            <span>Chave do OpenRouter</span>
            <input
              className="chave-da-ia"
              type={chaveVisivel ? "text" : "password"}
              placeholder="sk-or-…"
              autoComplete="off"
              spellCheck={false}
              value={chave}
              onChange={(e) => setChave(e.target.value)}
            />
          </label>
          <label className="marcador">
            <input type="checkbox" checked={chaveVisivel} onChange={(e) => setChaveVisivel(e.target.checked)} />
            Mostrar a chave
          </label>
          {/* A key stored before such keys were refused: said while it is the one in the field. */}
          {ia.apiKeyProblem && chave.trim() === ia.apiKey && <p className="avisos chave-nao-usada">{ia.apiKeyProblem}</p>}
          <CampoNumerico
            texto
            rotulo="Modelo"
            dica="Qualquer modelo com visão do OpenRouter."
            valor={modelo}
            aoMudar={setModelo}
          />
          <p className="nota">
            O arquivo escolhido sai deste computador para a API do OpenRouter quando você manda ler. Em branco, o modelo
            é <code>{MODELO_PADRAO_DA_IA}</code>.
          </p>
        </>
      )}
      {erroDoTeste && <p className="avisos">{erroDoTeste}</p>}
      {modelos && (
        <LinhaDoLaudo rotulo="Conexão" valor={textoDaConexao(modelos)} nota={notaDaConexao(modelos, modelo)} />
      )}
      {mudou && <p className="nota">Salve para testar a conexão com o que você acabou de mudar.</p>}
      {conversao.dados && <p className="nota">{conversao.dados}</p>}
    </Painel>
  );
}
